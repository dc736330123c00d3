// How long the value tables take: the heaviest entries alone and the whole
// catalogue. Each iteration computes a table from scratch, as the program does.
#include <benchmark/benchmark.h>

#include "evaluation.h"

namespace {

void heaviestTable(benchmark::State& state) {
  const int entry = static_cast<int>(state.range(0));
  long terms = 0;
  for (auto _ : state) {
    const ValueTable table = entryValueTable(entry);
    for (const ValueRow& row : table.rows) terms += row.seTerms;
    benchmark::DoNotOptimize(table.rows.data());
  }
  state.counters["se_terms_per_table"] =
      benchmark::Counter(static_cast<double>(terms) / static_cast<double>(state.iterations()));
}
BENCHMARK(heaviestTable)->Arg(0)->Arg(45)->Arg(52)->Arg(54)->Unit(benchmark::kMillisecond);

void wholeCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    for (int k = 0; k < kVariantCount; ++k) {
      const ValueTable table = entryValueTable(k);
      benchmark::DoNotOptimize(table.rows.data());
    }
  }
}
BENCHMARK(wholeCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
