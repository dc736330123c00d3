// The numbers of one catalogue entry's value table: its formula, its
// parameters and, for eleven values of x over [a, b], the partial sum SN, the
// sum SE taken until a term falls below E, and the exact value Y. Numbers
// only: drawing them is the front end's business.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "catalogue.h"

struct ValueRow {
  float x;
  float sn;
  float se;
  float y;
  int seTerms;  // how many terms SE added
};

struct ValueTable {
  int entry;
  SeriesParamsRecord params;
  char text[kFunctionTextSize];
  std::vector<ValueRow> rows;
};

// A data row as the table prints it and as a student's program must print it,
// x, SN, SE and Y widened to double, without the line end:
// "X=-0.700000  SN= 0.671141  SE= 0.668910  Y= 0.671141".
inline constexpr char kValueRowFormat[] = "X=%9f  SN=%9f  SE=%9f  Y=%9f";

// A row in kValueRowFormat; double arguments, so that a table computed in
// double prints the same way.
std::string valueRowText(double x, double sn, double se, double y);

// One entry of the parameter line: its name and its value as the table prints it.
struct ParameterText {
  const char* name;  // "a", "b", "E", "N", "N0"
  std::string value;
};

// The five entries of the parameter line in order: a and b with at most five
// decimals, E with at most nine (adaptiveText), N and N0 as whole numbers.
std::array<ParameterText, 5> parameterTexts(const SeriesParamsRecord& p);

// The parameter line: "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0".
std::string formatParameters(const SeriesParamsRecord& p);

// Computes entry k's table (0 <= k < kVariantCount) from its definition,
// reading and writing no global: a pure function of k, for every caller but
// the interactive screen.
ValueTable entryValueTable(int k);

// The interactive screen's table: Init of entry k, which leaves SeriesParams
// and functionText describing it, then the same table as entryValueTable(k).
ValueTable computeValueTable(int k);

// The values of x the table steps through for parameters p, a to b.
std::vector<float> tableArguments(const SeriesParamsRecord& p);

// Entry k's parameters and the x of its table's rows, read from its definition
// (no global written).
SeriesParamsRecord entryParams(int k);
std::vector<float> entryArguments(int k);

// One summation for the table and for whatever shows its work: what a sum came
// to and how many terms it took.
struct SeriesSum {
  float value;
  int terms;
  bool complete;  // false when the cap ended it before its own rule did
};

// Called for every term added: its index, the term as the sum adds it, and the
// sum after it.
using TermObserver = std::function<void(int n, long double term, float sum)>;

// In both, the terms first, first + 1, ... that are already known are taken
// from `known` rather than computed again.
//
// SN: terms first .. first + count - 1 of entry at x, each added at extended
// precision to the float sum.
SeriesSum partialSum(VariantFn entry, float x, int first, int count,
                     const TermObserver& observe = {}, std::span<const long double> known = {});

// SE: terms from first on, each rounded to float and then added, until one
// falls below e in magnitude (that one is still added), or cap terms, or the
// sum turns NaN (incomplete either way).
SeriesSum sumUntilBelow(VariantFn entry, float x, int first, float e, int cap,
                        const TermObserver& observe = {}, std::span<const long double> known = {});

// More terms than any entry's SE takes inside its interval (10 000 at most);
// outside it a series may never end.
inline constexpr int kSeriesTermCap = 1000000;

// One row of entry's table at x, with SE capped at kSeriesTermCap terms.
ValueRow computeValueRow(VariantFn entry, const SeriesParamsRecord& p, float x);

// The decimals the table gives v: as many as it needs, at most cap.
int adaptiveDecimals(double v, int cap);

// v with those decimals, as the parameter line prints it ("-0.7", "0.010000000");
// with more than ten decimals, twenty.
std::string adaptiveText(double v, int cap);

// The decimal a student types for a parameter the catalogue stores as a float:
// the shortest decimal that reads back as that float (-0.7, not -0.699999988).
double typedValue(float v);

// The shortest text that reads back as exactly the finite float v, in fixed
// notation (printf's %f, so a large whole number shows all its digits) or in
// exponent notation (%e), whichever is shorter, fixed when equal: what
// std::to_chars writes, done with printf, which every platform's library has,
// the page's among them.
std::string shortestDecimalText(float v);

// The most terms any entry's SE takes inside its interval (entry 45, 52 or 54
// at one of its rows).
inline constexpr int kLongestSe = 10001;
static_assert(kSeriesTermCap > kLongestSe);

// Twice the longest SE, in whole thousands: a cap for sums that may never end
// (a series outside its interval, a student's rule that never stops), high
// enough for every sum that does and low enough to end in moments.
inline constexpr int kTwiceLongestSe = 2 * kLongestSe / 1000 * 1000;
