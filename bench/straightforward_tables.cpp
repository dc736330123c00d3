// The yardstick for `serieslab table all`: a straightforward program that
// prints the same 56 tables, byte for byte, with loops and printf and nothing
// else, on the same catalogue. bench/table_all_cost compares the instructions
// each executes.
#include <cmath>
#include <cstdio>

#include "catalogue.h"

namespace {

// As many decimals as v needs, at most cap, found the way the table finds them.
int decimals(double v, int cap) {
  float f = static_cast<float>(std::fabs(v));
  if (!std::isfinite(f)) return 0;
  int count = 0;
  while (f != 0) {
    ++count;
    f = static_cast<float>(10 * f);
    f = static_cast<float>(f - std::trunc(f));
  }
  return count < cap ? count : cap;
}

void printNumber(const char* name, double v, int cap) {
  const int d = decimals(v, cap);
  std::printf("%s=%.*f ", name, d <= 10 ? d : 20, v);
}

void printTable(int k) {
  const VariantFn entry = variantTable[k];
  const EntryDefinition& p = catalogueEntry(k);
  std::printf("Таблица значений функции %s:\n\n", p.text);
  printNumber("a", p.a, 5);
  printNumber("b", p.b, 5);
  printNumber("E", p.E, 9);
  std::printf("N=%d N0=%d\n\n", p.N, p.N0);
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
    std::printf("X=%9f  SN=%9f  SE=%9f  Y=%9f\n", static_cast<double>(x),
                static_cast<double>(sn), static_cast<double>(se), static_cast<double>(y));
  }
}

}  // namespace

int main() {
  for (int k = 0; k < kVariantCount; ++k) {
    if (k > 0) std::printf("\n");
    printTable(k);
  }
}
