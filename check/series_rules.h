// A student's program as one value: every choice it makes that changes its
// numbers (SeriesRules), the tables computed under them, and the ways it steps
// x. The check's search goes through them; the tests compute with them.
#pragma once

#include <vector>

#include "catalogue.h"
#include "evaluation.h"

// Float: the reference's own, each term added in extended precision and the
// sum rounded to float. FloatTerms: each term rounded to float before it is
// added, as in a program whose term function returns float (SN moves; SE adds
// float terms either way). Double: terms and sums in double.
enum class Arithmetic { Float, FloatTerms, Double };
// How SE ends: after adding the first term below E in magnitude (Standard),
// before adding it, at the first term <= E, one term after it, or at the first
// term below E with its sign (no absolute value).
enum class SeStop { Standard, SkipsLastTerm, StopsAtOrBelowE, OnePastSmallTerm, SignedStop };
inline constexpr int kSeStopCount = 5;
// pi and e in the formulas that use them: the catalogue's single-precision
// 3.1415927f and 2.7182817f, the double M_PI and M_E, or decimals typed by
// hand: 3.14 and 2.71 (Short), 3.1416 and 2.718 (Rounded), 3.1415926 (Typed,
// pi only: seven decimals, one short of the float's).
enum class ConstantValue { Catalogue, Double, Short, Rounded, Typed };
// The value a program under `choice` computes pi or e with.
long double piValue(ConstantValue choice);
long double eValue(ConstantValue choice);
// The sign of the terms: the catalogue's; every term negated, as (-1)^(n+1)
// for (-1)^n does; or the alternation (-1)^n dropped, with either sign left.
enum class SignChoice { Catalogue, Flipped, Dropped, DroppedFlipped };
// SE summed over a fixed count of terms is looked for up to this many.
inline constexpr int kFixedCountCap = 1000;

// The values of E students write: 0.1, 0.01, ... 1e-9. Choice 0 is the entry's
// own E, choice i the i-th of these.
// E = 1 is what a C program's abs(t) makes of the stop: abs is the modulus of
// an int, so abs(t) >= E holds only while |t| >= 1.
inline constexpr double kUsualE[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
inline constexpr int kEChoiceCount = 1 + sizeof kUsualE / sizeof kUsualE[0];

// The choices a student's program makes that change its numbers.
struct SeriesRules {
  Arithmetic arithmetic = Arithmetic::Float;
  int snFirst = 0;  // SN's first index less N0: -3 to 3
  int snLast = 0;   // SN's last index less N - 1: -3 to 3
  int seFirst = 0;  // SE's first index less N0: -3 to 3
  SeStop seStop = SeStop::Standard;
  int limit = 0;  // SE's E: a kUsualE choice; 0 for the entry's E
  ConstantValue pi = ConstantValue::Catalogue;
  ConstantValue e = ConstantValue::Catalogue;  // Euler's number, not the E of SE
  SignChoice sign = SignChoice::Catalogue;
  int seCount = 0;            // SE over this many terms from N0 whatever E says; 0: SE stops at E
  bool intFactorial = false;  // n! and n!! in a C int, which overflows past 12!
  bool operator==(const SeriesRules&) const = default;

  // How far the program departs from the correct one, dimension by
  // dimension: the formula's choices (pi, e, the sign, the factorial), SN's
  // rules and SE's; the search takes each departure as a cost.
  bool catalogueConstants() const {
    return pi == ConstantValue::Catalogue && e == ConstantValue::Catalogue;
  }
  int constantDepartures() const {
    return (pi != ConstantValue::Catalogue) + (e != ConstantValue::Catalogue) +
           (sign != SignChoice::Catalogue) + intFactorial;
  }
  int snDepartures() const { return (snFirst != 0) + (snLast != 0); }
  int seDepartures() const {
    return (seFirst != 0) + (seStop != SeStop::Standard) + (limit != 0) + (seCount != 0);
  }
};

// The constants and factorials a program under `rules` computes its formulas with.
FormulaChoices formulaChoicesOf(const SeriesRules& rules);

// Whether entry k's formulas use pi (entries 7, 8, 9, 25, 35 and 53), e
// (entries 16 to 25).
bool usesPi(int k);
bool usesE(int k);
// Whether entry k's terms take a factorial that overflows an int within the
// terms a table sums.
bool usesFactorial(int k);

// No rule may sum more terms than this: twice the catalogue's longest SE. The
// terms compute expressions of n such as (2*n)*(2*n-1) in int, as the
// catalogue's own tables do; up to this many terms they stay inside int.
inline constexpr int kMaxRuleTerms = kTwiceLongestSe;

struct RuleValues {
  double sn, se, y;
  int seTerms;
  bool finished;  // false when a sum ran into kMaxRuleTerms; its value is NaN
};

// One row of entry k's table at x under `rules`, x a double as a double
// program has it. Float arithmetic with the standard rules at a float x is
// the reference table's own arithmetic.
RuleValues computeRuleRow(int k, double x, SeriesRules rules);

enum class XStepping {
  Reference,
  DoubleMultiplied,
  DoubleAccumulated,
  PiMultiplied,
  PiAccumulated,
  FloatMultiplied,
  FloatAccumulated,
  PrintedMultiplied,
  PrintedAccumulated
};

// The p.rows x of a table (eleven in the catalogue's), h = (b-a)/(rows-1)
// apart: the reference's float steps, or in double a + i*h, or a accumulated
// by adding h, or the same two in
// plain float arithmetic. The double steps start from a and b as a student
// types them (-0.7, not -0.699999988); the Pi ones take a bound that is a
// multiple of pi at its double value instead (b = 2*M_PI, not 6.2831855), and
// are the double ones where no bound is; the Printed ones take the bounds
// as the parameter line prints them (0.10472 and 3.14159), as a student who
// copies them types them.
std::vector<double> xGrid(const TableParams& p, XStepping stepping);
// The same at entry k's own parameters.
std::vector<double> xGrid(int k, XStepping stepping);

// Whether a bound of a table is p*pi/q (q up to 60), as the catalogue's
// "2*pi" is; `value` gets its double value.
bool piMultiple(float bound, double* value);
