// The registry: the shared parameter block, the formula text buffer, the
// helpers that several families use, and the table of 56 entries in order.
#include <cstring>
#include <utility>

#include "catalogue.h"
#include "entry_kit.h"

SeriesParamsRecord SeriesParams = {1.0f, 5.0f, 0.001f, 100, 0};
char functionText[kFunctionTextSize] = "";

long double factorial(long double v) {
  return v <= 0 ? 1 : v * factorial(v - 1);
}

long double doubleFactorial(long double v) {
  return v <= 0 ? 1 : v * doubleFactorial(v - 2);
}

namespace {

long double runEntry(const EntryDefinition& entry, int mode, float x, int n) {
  switch (mode) {
    case Init:
      SeriesParams = {entry.a, entry.b, entry.E, entry.N, entry.N0};
      std::memcpy(functionText, entry.text, std::strlen(entry.text) + 1);
      return 0;
    case Exact:
      return entry.exact(x);
    case Term:
      return entry.term(x, n);
    default:
      return -1;
  }
}

template <const EntryDefinition* Family, int I>
long double variant(int mode, float x, int n) {
  return runEntry(Family[I], mode, x, n);
}

template <const EntryDefinition* Family, int... I>
constexpr void append(std::array<VariantFn, kVariantCount>& table, int& at,
                      std::integer_sequence<int, I...>) {
  ((table[at++] = &variant<Family, I>), ...);
}

constexpr std::array<VariantFn, kVariantCount> buildVariantTable() {
  static_assert(kAlgebraicCount + kExponentialCount + kTrigonometricCount +
                    kInverseTrigonometricCount + kLogarithmicCount ==
                kVariantCount);
  std::array<VariantFn, kVariantCount> table{};
  int at = 0;
  append<kAlgebraicSeries>(table, at, std::make_integer_sequence<int, kAlgebraicCount>());
  append<kExponentialSeries>(table, at, std::make_integer_sequence<int, kExponentialCount>());
  append<kTrigonometricSeries>(table, at, std::make_integer_sequence<int, kTrigonometricCount>());
  append<kInverseTrigonometricSeries>(
      table, at, std::make_integer_sequence<int, kInverseTrigonometricCount>());
  append<kLogarithmicSeries>(table, at, std::make_integer_sequence<int, kLogarithmicCount>());
  return table;
}

}  // namespace

constinit const std::array<VariantFn, kVariantCount> variantTable = buildVariantTable();

bool formulaHolds(int k, const char* query) {
  variantTable[k](Init, 0, 0);
  return std::strstr(functionText, query) != nullptr;
}
