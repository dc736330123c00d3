// The yardstick for `serieslab table all`: a straightforward program that
// prints the same 56 tables, byte for byte, with loops and printf and nothing
// else, on the same catalogue, with the table's row format and parameter line.
// bench/table_all_cost compares the instructions each executes.
#include <cmath>
#include <cstdio>

#include "catalogue.h"
#include "evaluation.h"

namespace {

void printTable(int k) {
  const VariantFn entry = variantTable[k];
  const SeriesParamsRecord p = entryParams(k);
  std::printf("Таблица значений функции %s:\n\n", catalogueEntry(k).text);
  std::printf("%s\n\n", formatParameters(TableParams{p}).c_str());
  const long double step = (static_cast<long double>(p.b) - p.a) * 0.1L;
  for (float x = p.a; static_cast<long double>(p.b) + 0.00001 >= x;
       x = static_cast<float>(x + step)) {
    float sn = 0;
    for (int i = p.N0; i < p.N; ++i) sn = static_cast<float>(entry(Term, x, i) + sn);
    float se = 0;
    float t;
    int i = p.N0;
    do {
      t = static_cast<float>(entry(Term, x, i++));
      se = static_cast<float>(static_cast<long double>(t) + se);
    } while (!(std::fabs(static_cast<double>(t)) < static_cast<double>(p.E)));
    const float y = static_cast<float>(entry(Exact, x, 0));
    std::printf(kValueRowFormat, static_cast<double>(x), static_cast<double>(sn),
                static_cast<double>(se), static_cast<double>(y));
    std::putchar('\n');
  }
}

}  // namespace

int main() {
  for (int k = 0; k < kVariantCount; ++k) {
    if (k > 0) std::printf("\n");
    printTable(k);
  }
}
