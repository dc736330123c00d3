// What finding the variant from an output costs (reading its columns, then
// every entry's exact values, then N and E for those whose Y fits), and a
// check at a course's parameters beside one at the catalogue's.
#include <benchmark/benchmark.h>

#include <string>

#include "check.h"
#include "course.h"
#include "variant_search.h"

namespace {

std::string printed(const ValueTable& table) {
  std::string text;
  for (const ValueRow& r : table.rows) text += valueRowText(r.x, r.sn, r.se, r.y) + "\n";
  return text;
}

ValueTable courseTableOf(int k, float a, float b, int n, float e) {
  ParameterChanges c;
  c.a = a;
  c.b = b;
  c.N = n;
  c.E = e;
  ValueTable table;
  std::string problem;
  courseTable(k, changedParams(k, c), &table, &problem);
  return table;
}

void search(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    ReadColumns columns;
    std::string problem;
    readColumns(bytes, &columns, &problem);
    const VariantSearch found = searchCatalogue(columns);
    benchmark::DoNotOptimize(found.candidates.data());
  }
}

// The catalogue's own tables: entry 0 sums 1500 terms in SN and up to 5410 in
// SE; 45 and 52 the longest SE.
void searchCatalogueTable(benchmark::State& state) {
  search(state, printed(entryValueTable(static_cast<int>(state.range(0)))));
}
BENCHMARK(searchCatalogueTable)->Arg(3)->Arg(0)->Arg(45)->Arg(52)->Unit(benchmark::kMillisecond);

// A course's table: another interval, N = 20, E = 1e-4.
void searchCourseTable(benchmark::State& state) {
  search(state, printed(courseTableOf(static_cast<int>(state.range(0)), 0.1f, 0.8f, 20, 1e-4f)));
}
BENCHMARK(searchCourseTable)->Arg(3)->Arg(37)->Arg(44)->Unit(benchmark::kMillisecond);

// The same right table checked at a course's parameters and at the catalogue's.
void checkAt(benchmark::State& state, int k, const TableParams& p, const std::string& bytes) {
  for (auto _ : state) {
    InputProblem problem;
    const CheckReport report = checkStudentOutput(k, p, bytes, &problem);
    benchmark::DoNotOptimize(report.rows.data());
  }
}

void checkAtCourse(benchmark::State& state) {
  const ValueTable table = courseTableOf(3, 0.1f, 0.8f, 20, 1e-4f);
  checkAt(state, 3, table.params, printed(table));
}
BENCHMARK(checkAtCourse)->Unit(benchmark::kMillisecond);

void checkAtCatalogue(benchmark::State& state) {
  checkAt(state, 3, entryParams(3), printed(entryValueTable(3)));
}
BENCHMARK(checkAtCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
