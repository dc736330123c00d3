// The registry: the shared parameter block, the formula text buffer, the
// helpers that several families use, and the table of 56 entries in order.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "entry_kit.h"

// Serves the catalogue in two ways from the same family arrays. variantTable holds one function
// per entry, which passes its mode on to runEntry: Init overwrites SeriesParams and functionText,
// while Exact and Term only return a value. catalogueEntry hands out the definition itself, and
// the text searches go through it. Both paths number the entries by taking the families in the
// same order, which has to stay so. The factorials that the term formulas call are read from
// tables built on first use.
SeriesParamsRecord SeriesParams = {1.0f, 5.0f, 0.001f, 100, 0};
char functionText[kFunctionTextSize] = "";

namespace {

// Products of whole numbers as the recursion v * f(v - step) forms them, from
// the innermost factor out: table[n] = n * table[n - step]. Past the size both
// products have overflowed long double to inf.
constexpr int kProductTableSize = 4000;

// Filled upwards, since each element needs the one step places below it. With step 2 the odd and
// even chains stay apart: table[5] = 5 * table[3] = 15.
std::vector<long double> productTable(int step) {
  std::vector<long double> table(kProductTableSize, 1.0L);
  for (int n = 1; n < kProductTableSize; ++n)
    table[n] = static_cast<long double>(n) * (n - step >= 0 ? table[n - step] : 1.0L);
  return table;
}

long double product(long double v, int step, const std::vector<long double>& table) {
  // Covers 0! and also (-1)!!, which the arcsine term asks for at n = 0.
  if (v <= 0) return 1;
  if (v == std::floor(v)) {
    return v < kProductTableSize ? table[static_cast<std::size_t>(v)]
                                 : std::numeric_limits<long double>::infinity();
  }
  // A fractional v has no table slot. 2.5 with step 1 collects 2.5, 1.5, 0.5 and multiplies from
  // 0.5 up to 1.875, in the table's order so that rounding falls the same way.
  std::vector<long double> factors;  // v, v - step, ... while positive
  for (long double u = v; u > 0; u -= step) factors.push_back(u);
  long double result = 1;
  for (auto f = factors.rbegin(); f != factors.rend(); ++f) result = *f * result;
  return result;
}

// The same products in a 32-bit int, wrapping as a C program's do.
std::vector<long double> integerProductTable(int step) {
  std::vector<long double> table(kProductTableSize, 1.0L);
  std::vector<std::uint32_t> wrapped(kProductTableSize, 1u);
  for (int n = 1; n < kProductTableSize; ++n) {
    // Multiplied unsigned, where wrapping is defined, and only then read as signed: 13! =
    // 6227020800 is stored as 1932053504.
    wrapped[n] = static_cast<std::uint32_t>(n) * (n - step >= 0 ? wrapped[n - step] : 1u);
    table[n] = static_cast<std::int32_t>(wrapped[n]);
  }
  return table;
}

long double integerProduct(long double v, int step, const std::vector<long double>& table) {
  // product answers these cases before it would read the table, so passing the wrapped one changes
  // nothing.
  if (v <= 0 || v != std::floor(v)) return product(v, step, table);
  if (v < kProductTableSize) return table[static_cast<std::size_t>(v)];
  std::uint32_t wrapped = 1;  // past the table: n! is long 0, n!! of odd n wraps on
  // Each factor is reduced modulo 2^32 first, which keeps the cast in range and leaves the wrapped
  // product unchanged.
  for (long double u = v; u > 0; u -= step)
    wrapped *= static_cast<std::uint32_t>(std::fmod(u, 4294967296.0L));
  return static_cast<std::int32_t>(wrapped);
}

}  // namespace

// The wrapped table is built only once a caller first sets intFactorial. Up to 12! both tables
// agree.
long double factorial(long double v, const FormulaChoices& c) {
  static const std::vector<long double> table = productTable(1);
  if (c.intFactorial) {
    static const std::vector<long double> wrapped = integerProductTable(1);
    return integerProduct(v, 1, wrapped);
  }
  return product(v, 1, table);
}

// In the wrapped table 19!! still fits, while 20!! = 3715891200 turns into -579076096.
long double doubleFactorial(long double v, const FormulaChoices& c) {
  static const std::vector<long double> table = productTable(2);
  if (c.intFactorial) {
    static const std::vector<long double> wrapped = integerProductTable(2);
    return integerProduct(v, 2, wrapped);
  }
  return product(v, 2, table);
}

namespace {

long double runEntry(const EntryDefinition& entry, int mode, float x, int n) {
  switch (mode) {
    case Init:
      SeriesParams = {entry.a, entry.b, entry.E, entry.N, entry.N0};
      // The + 1 takes the terminating zero along; text and zero together must fit in
      // kFunctionTextSize.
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

// Fixing the entry at compile time makes each one a plain function pointer that needs no stored
// index.
template <const EntryDefinition* Family, int I>
long double variant(int mode, float x, int n) {
  return runEntry(Family[I], mode, x, n);
}

template <const EntryDefinition* Family, int... I>
constexpr void append(std::array<VariantFn, kVariantCount>& table, int& at,
                      std::integer_sequence<int, I...>) {
  ((table[at++] = &variant<Family, I>), ...);
}

// The assertion ties the family counts to the table size, so that no slot stays null and none is
// written past the end.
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

// Filled at compile time, so code that runs during static initialization already finds it
// complete.
constinit const std::array<VariantFn, kVariantCount> variantTable = buildVariantTable();

// k must lie in 0 to kVariantCount - 1, as it is not checked here. The reference is to the family
// array's own element, not a copy.
const EntryDefinition& catalogueEntry(int k) {
  static const std::array<const EntryDefinition*, kVariantCount> entries = [] {
    std::array<const EntryDefinition*, kVariantCount> all{};
    int at = 0;
    for (const auto& [family, count] : {std::pair{kAlgebraicSeries, kAlgebraicCount},
                                        {kExponentialSeries, kExponentialCount},
                                        {kTrigonometricSeries, kTrigonometricCount},
                                        {kInverseTrigonometricSeries, kInverseTrigonometricCount},
                                        {kLogarithmicSeries, kLogarithmicCount}})
      for (int i = 0; i < count; ++i) all[at++] = &family[i];
    return all;
  }();
  return *entries[k];
}

// A plain, case-sensitive substring search: "log(1+x)" is found in entry 44 and also in entry 45,
// "log(1+x)/x".
bool formulaHolds(int k, const char* query) {
  return std::strstr(catalogueEntry(k).text, query) != nullptr;
}

// The numbers come out in ascending order; the result is empty when nothing matches.
std::vector<int> matchingEntries(const char* query) {
  std::vector<int> entries;
  for (int k = 0; k < kVariantCount; ++k)
    if (formulaHolds(k, query)) entries.push_back(k);
  return entries;
}
