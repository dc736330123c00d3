// The series catalogue: 56 functions of one real variable, each with the series
// that the value table sums for it, and the parameters of that table.
//
// Every entry is one function of the shape VariantFn that answers three modes:
// Init loads SeriesParams and functionText, Exact returns the function's value,
// Term returns one summand of its series. Entry k is variantTable[k].
//
// The two globals that Init writes are the interactive screen's: it makes an
// entry the current one and reads them back. Everything else reads an entry's
// definition with catalogueEntry(k), which touches no global, so it may run
// in any order and on any thread.
#pragma once

#include <array>
#include <vector>

enum VariantMode { Init = 0, Exact = 1, Term = 2 };

// One entry of the catalogue: mode, argument x, term index n.
using VariantFn = long double (*)(int mode, float x, int n);

// The parameters of the current entry, written by Init.
struct SeriesParamsRecord {
  float a;  // first x of the table
  float b;  // last x of the table
  float E;  // SE adds terms until one falls below E in magnitude
  int N;    // SN sums the terms N0 .. N - 1
  int N0;   // index of the first term
};

inline constexpr int kVariantCount = 56;
inline constexpr int kFunctionTextSize = 100;
inline constexpr float kPi = 3.1415927f;  // the catalogue's pi, single precision
inline constexpr float kE = 2.7182817f;   // the catalogue's e, single precision

extern SeriesParamsRecord SeriesParams;
extern char functionText[kFunctionTextSize];
extern const std::array<VariantFn, kVariantCount> variantTable;

// Whether entry k's formula text holds query: the search's match, a
// case-sensitive byte comparison. No global is read or written.
bool formulaHolds(int k, const char* query);

// The entries whose formula text holds query, in catalogue order.
std::vector<int> matchingEntries(const char* query);

// What a formula is computed with: pi and e at the values the catalogue gives
// them unless another is asked for (M_PI, 3.14, 2.71), and n! and n!! as the
// catalogue takes them or, with intFactorial, as a C program whose factorial
// is an int computes them: the product wraps around 2^32 from 13! (and 21!!)
// on, turns negative, and is 0 from 34! on. Data passed to the formulas, so a
// caller may compute any mixture of them on any thread.
struct FormulaChoices {
  long double pi = kPi;
  long double e = kE;
  bool intFactorial = false;
  bool operator==(const FormulaChoices&) const = default;
};
inline constexpr FormulaChoices kCatalogueChoices{};

// One catalogue entry as data, as its family file writes it. x reaches the
// formulas already widened, so no formula can fall back to float arithmetic.
// Every formula takes the choices it is computed with; exact and term are the
// catalogue's own, so a caller can compute an entry with another pi or e or
// an int factorial from the very same formula.
struct EntryDefinition {
  float a, b, E;
  int N, N0;
  const char* text;
  long double (*exactWith)(long double x, const FormulaChoices& c);
  long double (*termWith)(long double x, int n, const FormulaChoices& c);
  long double exact(long double x) const { return exactWith(x, kCatalogueChoices); }
  long double term(long double x, int n) const { return termWith(x, n, kCatalogueChoices); }
};

// Entry k's definition (0 <= k < kVariantCount), read without Init or globals.
const EntryDefinition& catalogueEntry(int k);

// n! and n!! for whole n, each product taken in the same order as the
// recursion v * (v - 1)! would; constant time for n up to where long double
// overflows. Any other v (not whole) is multiplied out. With c.intFactorial,
// whole n as a C int holds them (see FormulaChoices).
long double factorial(long double v, const FormulaChoices& c = kCatalogueChoices);
long double doubleFactorial(long double v, const FormulaChoices& c = kCatalogueChoices);
