// Entry tables computed the way students compute them: in float as the
// reference does or in double, with the sums' index ranges and stopping rules
// they get wrong, and x stepped their ways. The terms are always the
// catalogue's own.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "check.h"
#include "evaluation.h"

namespace {

constexpr double kNotFinished = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxPiDenominator = 60;

// The decimal a student types for a parameter the catalogue stores as a float:
// the shortest one that reads back as that float (-0.7, not -0.699999988).
double typedValue(float v) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  return std::strtod(text, nullptr);
}

bool inFloat(Arithmetic arithmetic) {
  return arithmetic != Arithmetic::Double;
}

// One running sum: in float, each addition in extended precision and rounded
// as the reference table rounds it, or the term first rounded to float as a
// float program holds it; or plainly in double, the term rounded to double.
struct Sum {
  Arithmetic arithmetic;
  double value = 0;

  // The term as the student's program holds it.
  double term(long double t) const {
    return inFloat(arithmetic) ? static_cast<double>(static_cast<float>(t))
                               : static_cast<double>(t);
  }
  void add(long double t) {
    switch (arithmetic) {
      case Arithmetic::Float:
        value = static_cast<float>(t + static_cast<float>(value));
        break;
      case Arithmetic::FloatTerms:
        value = static_cast<float>(static_cast<float>(t) + static_cast<float>(value));
        break;
      case Arithmetic::Double:
        value = value + static_cast<double>(t);
        break;
    }
  }
};

double partialSum(VariantFn entry, const SeriesParamsRecord& p, float x, SeriesRules rules,
                  bool* finished) {
  const bool fromZero = rules.sn == SnRule::FromZero || rules.sn == SnRule::FromZeroThroughN;
  const bool throughN = rules.sn == SnRule::ThroughN || rules.sn == SnRule::FromZeroThroughN;
  const long first = fromZero ? 0 : p.N0;
  const long last = throughN ? p.N : static_cast<long>(p.N) - 1;
  *finished = last - first + 1 <= kMaxVariantTerms;
  if (!*finished) return kNotFinished;
  Sum sum{rules.arithmetic};
  for (long i = first; i <= last; ++i) sum.add(entry(Term, x, static_cast<int>(i)));
  return sum.value;
}

// SE and the number of terms it added; NaN when it would not stop.
double stoppedSum(VariantFn entry, const SeriesParamsRecord& p, float x, SeriesRules rules,
                  int* terms) {
  const double limit = inFloat(rules.arithmetic) ? static_cast<double>(p.E) : typedValue(p.E);
  Sum sum{rules.arithmetic};
  *terms = 0;
  bool lastOne = false;  // OnePastSmallTerm: the term after the small one
  for (int i = p.N0; *terms < kMaxVariantTerms; ++i) {
    const long double exact = entry(Term, x, i);
    const double t = sum.term(exact);
    const bool small = std::fabs(t) < limit;
    if (rules.se == SeRule::SkipsLastTerm && small) return sum.value;
    // The reference adds the float term; a double program adds the double one.
    sum.add(inFloat(rules.arithmetic) ? static_cast<long double>(t) : exact);
    ++*terms;
    // A sum that has turned NaN (inf - inf, inf / inf in a term past the
    // interval) stays NaN: it gives no number however long it runs, and the
    // terms with recursive factorials would take minutes to get there.
    if (std::isnan(sum.value)) break;
    switch (rules.se) {
      case SeRule::Standard:
      case SeRule::SkipsLastTerm:
        if (small) return sum.value;
        break;
      case SeRule::StopsAtOrBelowE:
        if (std::fabs(t) <= limit) return sum.value;
        break;
      case SeRule::OnePastSmallTerm:
        if (lastOne) return sum.value;
        lastOne = small;
        break;
      case SeRule::SignedStop:
        if (t < limit) return sum.value;
        break;
    }
  }
  *terms = kMaxVariantTerms;
  return kNotFinished;
}

}  // namespace

VariantValues computeVariantRow(int k, float x, SeriesRules rules) {
  const VariantFn precise = rules.precisePi ? precisePiVariant(k) : nullptr;
  const VariantFn entry = precise ? precise : variantTable[k];
  entry(Init, 0, 0);
  const SeriesParamsRecord p = SeriesParams;
  VariantValues values{};
  bool snFinished = false;
  values.sn = partialSum(entry, p, x, rules, &snFinished);
  values.se = stoppedSum(entry, p, x, rules, &values.seTerms);
  values.finished = snFinished && values.seTerms < kMaxVariantTerms;
  const long double exact = entry(Exact, x, 0);
  values.y = inFloat(rules.arithmetic) ? static_cast<double>(static_cast<float>(exact))
                                       : static_cast<double>(exact);
  return values;
}

std::vector<double> xGrid(int k, XStepping stepping) {
  std::vector<double> xs;
  if (stepping == XStepping::Reference) {
    for (const ValueRow& row : computeValueTable(k).rows) xs.push_back(row.x);
    return xs;
  }
  variantTable[k](Init, 0, 0);
  if (stepping == XStepping::FloatMultiplied || stepping == XStepping::FloatAccumulated) {
    const float a = SeriesParams.a, b = SeriesParams.b;
    const float h = (b - a) / 10;
    float x = a;
    for (int i = 0; i <= 10; ++i) {
      xs.push_back(stepping == XStepping::FloatMultiplied ? a + static_cast<float>(i * h) : x);
      x += h;
    }
    return xs;
  }
  double a = typedValue(SeriesParams.a), b = typedValue(SeriesParams.b);
  if (stepping == XStepping::PiMultiplied || stepping == XStepping::PiAccumulated) {
    piMultiple(SeriesParams.a, &a);
    piMultiple(SeriesParams.b, &b);
  }
  const bool multiplied =
      stepping == XStepping::DoubleMultiplied || stepping == XStepping::PiMultiplied;
  const double h = (b - a) / 10;
  double x = a;
  for (int i = 0; i <= 10; ++i) {
    xs.push_back(multiplied ? a + i * h : x);
    x += h;
  }
  return xs;
}

bool piMultiple(float bound, double* value) {
  const double pi = std::numbers::pi;
  for (int q = 1; q <= kMaxPiDenominator; ++q) {
    const double p = std::round(static_cast<double>(bound) * q / pi);
    if (p == 0 || std::fabs(p) > 1e6) continue;
    // The catalogue forms its bounds from its float pi, a student from M_PI.
    const double exact = p * pi / q;
    const long double fromFloatPi = static_cast<long double>(p) * kPi / q;
    if (static_cast<float>(exact) == bound || static_cast<float>(fromFloatPi) == bound) {
      *value = exact;
      return true;
    }
  }
  return false;
}
