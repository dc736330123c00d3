// The numbers of one catalogue entry's value table: its formula, its
// parameters and, for eleven values of x over [a, b], the partial sum SN, the
// sum SE taken until a term falls below E, and the exact value Y. Numbers
// only: drawing them is the front end's business.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogue.h"

struct ValueRow {
  float x;
  float sn;
  float se;
  float y;
  int seTerms;  // how many terms SE added
};

// The catalogue's tables have eleven rows: x from a to b in ten steps.
inline constexpr int kCatalogueRows = 11;
// The most rows a table may have: a course asks for tens, not thousands.
inline constexpr int kMaxTableRows = 1000;

// The parameters of one table: the series' own (a, b, E, N, N0) and how many
// rows x takes from a to b, the step being (b - a)/(rows - 1).
struct TableParams : SeriesParamsRecord {
  int rows = kCatalogueRows;
};

// Whether two tables are computed at the same parameters.
bool sameParams(const TableParams& p, const TableParams& q);

struct ValueTable {
  int entry;
  TableParams params;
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
  const char* name;  // "a", "b", "E", "N", "N0", "строк" (UTF-8)
  std::string value;
};

// The entries of the parameter line in order: a and b with at most five
// decimals, E with at most nine (adaptiveText), N and N0 as whole numbers;
// then the number of rows where it is not eleven.
std::vector<ParameterText> parameterTexts(const TableParams& p);

// The parameter line: "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0", and " строк=R"
// after it where a table has other than eleven rows.
std::string formatParameters(const TableParams& p);

// Computes entry k's table (0 <= k < kVariantCount) from its definition,
// reading and writing no global: a pure function of k, for every caller but
// the interactive screen.
ValueTable entryValueTable(int k);

// Entry k's table at parameters p, which parameterProblem accepts: SE of each
// row capped at kSeriesTermCap terms.
ValueTable valueTable(int k, const TableParams& p);

// Why entry k makes no table at p, as a sentence for the user ("" when it
// does): b not above a, rows outside 2 .. kMaxTableRows, N not above N0, N0
// negative, more than kSeriesTermCap terms in SN, E not above 0, a value that
// is no finite number. The catalogue's own parameters always make a table.
std::string parameterProblem(const TableParams& p);

// Why a table computed at parameters other than the catalogue's cannot be
// shown ("" when it can): a row whose SE did not end (the series diverges at
// that x, or E is too fine for it) or whose exact value is no number (x lies
// outside the function's domain). Never said of the catalogue's tables.
std::string convergenceProblem(const ValueTable& table);

// Entry k's table at p, or, where p makes none, false with *problem.
bool courseTable(int k, const TableParams& p, ValueTable* table, std::string* problem);

// The parameters of p that differ from entry k's catalogue parameters, as the
// parameter line writes them ("a=0.1 N=20 строк=21"); "" for the catalogue's own.
std::string changedParameters(int k, const TableParams& p);

// The catalogue's values of the parameters p changes ("a=-0.7 N=35").
std::string catalogueValuesOfChanged(int k, const TableParams& p);
// The interactive screen's table: Init of entry k, which leaves SeriesParams
// and functionText describing it, then the same table as entryValueTable(k).
ValueTable computeValueTable(int k);

// The values of x the table steps through for parameters p, a to b: p.rows
// of them, each x the float sum of the one before and the step.
std::vector<float> tableArguments(const TableParams& p);

// Entry k's parameters and the x of its table's rows, read from its definition
// (no global written).
TableParams entryParams(int k);
std::vector<float> entryArguments(int k);

// More terms than any entry's SE takes inside its interval (10 000 at most);
// outside it a series may never end.
inline constexpr int kSeriesTermCap = 1000000;

// ---- The one summation ----
//
// Every sum of a series is taken here: the table's SN and SE, what `terms`
// shows of them, and every sum the check computes the way a student's program
// does. A sum is its terms, the arithmetic a program holds them in, the rule
// that ends it, and a cap.

// How a program holds a term before it adds it and compares it with E: as the
// formula computes it (extended precision), or rounded to float or double.
enum class TermPrecision { Extended, Float, Double };
// How the sum adds a term: each addition at extended precision, the sum
// rounded to float (the table's, and a float program's to the last ulp); in
// double; in long double.
enum class SumPrecision { Float, Double, LongDouble };
// What ends a sum: a fixed count of terms, or the first term that falls below
// E: after adding it (the table's SE), before adding it, the first term <= E,
// one term after the first below E, or the first below E by its signed value
// (no absolute value).
enum class SumStop { Count, BelowE, BelowEBeforeAdding, AtOrBelowE, OnePastBelowE, SignedBelowE };

struct SumRule {
  TermPrecision term = TermPrecision::Extended;
  SumPrecision sum = SumPrecision::Float;
  SumStop stop = SumStop::Count;
  int first = 0;             // the index of the first term
  int count = 0;             // SumStop::Count: how many terms (none when negative)
  double e = 0;              // the other stops: E, compared with the term as the program holds it
  int cap = kSeriesTermCap;  // no sum adds more terms; one that would is incomplete
};

// What a sum came to and how many terms it added.
struct SeriesSum {
  long double value;
  int terms;
  bool complete;  // false when the cap, NaN or the observer ended it before its own rule
};

// The term t as `precision` holds it.
inline long double heldTerm(TermPrecision precision, long double t) {
  switch (precision) {
    case TermPrecision::Float:
      return static_cast<float>(t);
    case TermPrecision::Double:
      return static_cast<double>(t);
    case TermPrecision::Extended:
      break;
  }
  return t;
}

// sum + t as `precision` adds them; sum holds a value of that precision.
inline long double addTerm(SumPrecision precision, long double sum, long double t) {
  switch (precision) {
    case SumPrecision::Float:
      return static_cast<float>(t + static_cast<float>(sum));
    case SumPrecision::Double:
      return static_cast<double>(sum) + static_cast<double>(t);
    case SumPrecision::LongDouble:
      break;
  }
  return sum + t;
}

// Whether the held term t, just added, ends a sum under `stop` (OnePastBelowE
// ends one term later; BelowEBeforeAdding is asked before adding).
inline bool endsAfter(SumStop stop, long double t, double e) {
  switch (stop) {
    case SumStop::BelowE:
    case SumStop::OnePastBelowE:
      return std::fabs(t) < e;
    case SumStop::AtOrBelowE:
      return std::fabs(t) <= e;
    case SumStop::SignedBelowE:
      return t < e;
    case SumStop::Count:
    case SumStop::BelowEBeforeAdding:
      break;
  }
  return false;
}

// Observes nothing and lets every sum run its course.
struct NoObserver {
  bool operator()(int, long double, long double) const { return true; }
};

namespace summation {

// A rule's three choices as its copy holds them, read when the sum starts.
struct ChosenWhenRun {
  explicit ChosenWhenRun(const SumRule& rule) : term(rule.term), sum(rule.sum), stop(rule.stop) {}
  const TermPrecision term;
  const SumPrecision sum;
  const SumStop stop;
  using Sum = long double;
};

// The same choices fixed when compiled, so that the loop holds only the
// arithmetic and the test they make, and a float sum is kept in a float
// (exactly the value a long double would hold): the table's two sums,
// thousands of terms in every table.
template <TermPrecision kTerm, SumPrecision kSum, SumStop kStop>
struct ChosenWhenCompiled {
  explicit ChosenWhenCompiled(const SumRule&) {}
  static constexpr TermPrecision term = kTerm;
  static constexpr SumPrecision sum = kSum;
  static constexpr SumStop stop = kStop;
  using Sum = std::conditional_t<kSum == SumPrecision::Float, float, long double>;
};

template <class Chosen, class TermAt, class Observe>
SeriesSum sumUnder(const TermAt& termAt, const SumRule& given, const Observe& observe) {
  // A copy of its own: the terms and the observer cannot change it, so its
  // numbers are read once, not after every term.
  const SumRule rule = given;
  const Chosen chosen(rule);
  const bool counted = chosen.stop == SumStop::Count;
  const int limit = counted ? std::min(std::max(rule.count, 0), rule.cap) : rule.cap;
  typename Chosen::Sum sum = 0;
  bool lastTerm = false;  // OnePastBelowE: the next term is the last
  for (int i = 0; i < limit; ++i) {
    const int n = rule.first + i;
    const long double t = heldTerm(chosen.term, termAt(n));
    if (chosen.stop == SumStop::BelowEBeforeAdding && std::fabs(t) < rule.e) return {sum, i, true};
    sum = static_cast<typename Chosen::Sum>(addTerm(chosen.sum, sum, t));
    if (!observe(n, t, sum)) return {sum, i + 1, false};
    if (lastTerm) return {sum, i + 1, true};
    if (endsAfter(chosen.stop, t, rule.e)) {
      if (chosen.stop != SumStop::OnePastBelowE) return {sum, i + 1, true};
      lastTerm = true;
    }
    if (!counted && std::isnan(sum)) return {sum, i + 1, false};
  }
  return {sum, limit, counted && limit == std::max(rule.count, 0)};
}

}  // namespace summation

// The sum of termAt(first), termAt(first + 1), ... under `rule`. observe(n,
// t, sum) is called after every term added, with the term as held and the sum
// after it, and ends the sum (incomplete) where it returns false. A sum that
// stops at E and has turned NaN (inf - inf past the interval) ends there,
// incomplete: it stays NaN whatever comes next, and terms with recursive
// factorials would take minutes to reach the cap. The table's SN and SE rules
// without an observer run a loop compiled for them, every other sum the
// general one: with an observer (the check's, terms'), a loop for each rule
// would add code and no speed (the check's search measured slower).
template <class TermAt, class Observe = NoObserver>
SeriesSum sumSeries(const TermAt& termAt, const SumRule& rule, const Observe& observe = {}) {
  using namespace summation;
  if constexpr (std::is_same_v<Observe, NoObserver>) {
    if (rule.term == TermPrecision::Extended && rule.sum == SumPrecision::Float &&
        rule.stop == SumStop::Count)
      return sumUnder<
          ChosenWhenCompiled<TermPrecision::Extended, SumPrecision::Float, SumStop::Count>>(
          termAt, rule, observe);
    if (rule.term == TermPrecision::Float && rule.sum == SumPrecision::Float &&
        rule.stop == SumStop::BelowE)
      return sumUnder<
          ChosenWhenCompiled<TermPrecision::Float, SumPrecision::Float, SumStop::BelowE>>(
          termAt, rule, observe);
  }
  return sumUnder<ChosenWhenRun>(termAt, rule, observe);
}

// The table's SN of entry at x: its terms N0 .. N - 1, each at extended
// precision added to the float sum.
SumRule tableSnRule(const SeriesParamsRecord& p);
// The table's SE: terms from N0 on, each rounded to float and then added,
// until one falls below E in magnitude (that one is still added), at most
// `cap` terms.
SumRule tableSeRule(const SeriesParamsRecord& p, int cap);
// The same two sums as a program in double takes them: every term and sum in
// double, E as the decimal its author types.
SumRule doubleSnRule(const SeriesParamsRecord& p);
SumRule doubleSeRule(const SeriesParamsRecord& p, int cap);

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
