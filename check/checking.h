// What judging (judging.h) and diagnosis (diagnosis.h) share: every sum a
// student's program may come to at one x, the judging of one printed value
// against them, the state of one check and the judged rows. Private to
// check/; check.h is what it offers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "check.h"
#include "evaluation.h"
#include "reading.h"
#include "series_rules.h"

// ---- Every rule of one row ----

// SN's first and last index and SE's first may be off by up to kMaxShift
// terms either way: index kMaxShift + offset.
inline constexpr int kMaxShift = 3;
inline constexpr int kShiftCount = 2 * kMaxShift + 1;

struct StoppedValue {
  double value;
  int terms;
  bool finished;  // false when it ran into kMaxRuleTerms; value is NaN
};

// Entry k at one x with one pi, under every rule a student may get wrong. Built
// from one walk over the terms per start of SE, so asking for another stop
// costs nothing. How much is filled is the detail it was asked for.
enum class Detail {
  Standard,     // the correct index ranges, the entry's E (every stop, every arithmetic)
  Shifts,       // and every first and last index
  AllE,         // and every E choice: the smallest E make the slow series run long
  FixedCounts,  // and SE over every fixed count of terms: a thousand terms a point
};
Detail detailFor(const SeriesRules& rules);

struct PointSums {
  Detail detail = Detail::Standard;
  double y[2];                             // float, double
  double sn[3][kShiftCount][kShiftCount];  // arithmetic, first, last
  // float or double, first, stop, E choice
  StoppedValue se[2][kShiftCount][kSeStopCount][kEChoiceCount];
  // SE over 1, 2, ... terms from N0, float and double (FixedCounts only)
  std::vector<double> fixed[2];

  double value(int column, const SeriesRules& rules) const;
  const StoppedValue& stopped(const SeriesRules& rules) const;
};

// A sum stops at `termCap` terms at most (kMaxRuleTerms or fewer, more only
// for a course's table whose own SE takes more).
// Entry k's formulas at parameters p (its own, or a course's).
std::unique_ptr<PointSums> computePointSums(int k, const TableParams& p, double x,
                                            const SeriesRules& rules, Detail detail,
                                            int termCap = kMaxRuleTerms);

// How many terms are worth walking where some sum takes `terms` to stop: a
// few times more, for the other E choices and stopping rules, and no more.
inline int termsWorthWalking(int terms) {
  return terms < (kMaxRuleTerms - 1000) / 4 ? 4 * terms + 1000 : kMaxRuleTerms;
}

// ---- One check ----

// Where one student row is evaluated: the float x of the float table and the
// double x of the double tables.
struct RowPoints {
  bool valid = false;
  float xf = 0;
  std::vector<double> xd;
  std::vector<float> xfStepped;  // the float x of plain float stepping
  // Off the grid: the x that print as the student's X; equal when unknown.
  float xLow = 0, xHigh = 0;
};

struct Grids {
  std::vector<double> reference, multiplied, accumulated, piMultiplied, piAccumulated;
  std::vector<double> floatMultiplied, floatAccumulated;
  std::vector<double> printedMultiplied, printedAccumulated;  // from the bounds as printed
};

// What the sums of a point depend on beside the sums' own rules: the entry,
// x and the formula's choices. The search asks for them by the thousand.
struct SumsKey {
  int k;
  double x;
  ConstantValue pi, e;
  SignChoice sign;
  bool intFactorial;
  bool operator==(const SumsKey&) const = default;
};
struct SumsKeyHash {
  std::size_t operator()(const SumsKey& key) const {
    std::size_t h = std::hash<double>{}(key.x);
    for (int part : {key.k, static_cast<int>(key.pi), static_cast<int>(key.e),
                     static_cast<int>(key.sign), static_cast<int>(key.intFactorial)})
      h = h * 31 + static_cast<std::size_t>(part);
    return h;
  }
};

// One check. Its reference, the parameters and the grids of x are set in one
// place (referenceContext): what the check compares with is entry k's table
// at `params`, whatever they are.
struct Context {
  int k = 0;
  TableParams params{};
  ValueTable reference;
  const Grids* grids = nullptr;  // gridsOf(k), or courseGrids
  // Whether params are the catalogue's for k: then the sums and grids worked
  // out once for the whole process serve; a course's are worked out here.
  bool catalogueParams = true;
  Grids courseGrids;
  int significant = 6;
  bool columnVaries[kColumnCount] = {};
  bool absent[kColumnCount] = {};  // columns the student's table does not print
  std::unordered_map<SumsKey, std::unique_ptr<PointSums>, SumsKeyHash> sums;
  int offGridRows = 0;  // worked out at their own x so far
};

const PointSums& sumsAt(Context& ctx, int k, double x, const SeriesRules& rules);
// Entry k's grids at its own parameters, worked out once for the whole process.
const Grids& gridsOf(int k);
// The grids of x of a table at parameters p.
Grids gridsAt(const TableParams& p);
// The check of entry k's table at parameters p (its own, or a course's): its
// reference table, parameters and grids.
void referenceContext(int k, const TableParams& p, Context* ctx);

bool accepted(Verdict v);
double floatUlp(double v);
// nan, inf, or a number past the range of double: no sum of the series prints it.
bool unprintable(const PrintedNumber& n);
// A value of the table as the report shows it beside a student's: "%f".
std::string tableText(double v);

// A number printed with more decimals than this is not compared.
inline constexpr int kMaxComparedDigits = 100;
// How the student printed `column`; false where the number cannot be compared.
bool styleOf(const Context& ctx, const PrintedNumber& n, int column, NumberStyle* style);
// Match, Near or Differs against a float value; Near only when `nearAllowed`.
Verdict judgeFloat(const PrintedNumber& s, NumberStyle style, double v, bool nearAllowed = true);
// One printed value of entry k against the table under `rules` (its arithmetic
// is chosen here) at one row's points.
Verdict judgeValue(Context& ctx, int k, const PrintedNumber& s, NumberStyle style, int column,
                   const RowPoints& points, SeriesRules rules);
Verdict judgeX(const PrintedNumber& s, NumberStyle style, const Grids& g, std::size_t j);
RowPoints gridPoints(const Grids& g, std::size_t j);

// ---- The judged rows ----

struct Judged {
  int line;
  int gridIndex;  // -1 off the grid
  RowPoints points;
  CellCheck cells[kColumnCount];
  const StudentRow* row;
  bool notWorkedOut = false;  // off the grid past the rows worked out
};

// Whether x lies a whole number of steps (b-a)/10 from a.
bool onStep(const Grids& g, double x);
// Whether the student stepped x by something other than (b-a)/10.
bool stepIsOff(Context& ctx, const std::vector<Judged>& judged);
