// Entry tables computed the way students compute them: in float as the
// reference does or in double, with the sums' index ranges and stopping rules
// they get wrong, and x stepped their ways. The terms are always the
// catalogue's own.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "checking.h"
#include "evaluation.h"

namespace {

constexpr double kNotFinished = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxPiDenominator = 60;

// One running sum: in float, each addition in extended precision and rounded
// as the reference table rounds it, or the term first rounded to float as a
// float program holds it; or plainly in double, the term rounded to double.
struct Sum {
  Arithmetic arithmetic;
  double value = 0;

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

// The terms of one entry at one x with one pi, each computed once, on demand.
class Terms {
 public:
  Terms(const EntryDefinition& entry, long double x, const SeriesRules& rules)
      : entry_(entry),
        x_(x),
        constants_(constantsOf(rules)),
        own_(rules.pi != ConstantValue::Catalogue || rules.e != ConstantValue::Catalogue),
        sign_(rules.sign),
        intFactorial_(rules.intFactorial) {}
  long double operator[](int n) {
    std::optional<IntegerFactorials> inInt;
    if (intFactorial_) inInt.emplace();
    while (static_cast<int>(terms_.size()) <= n) {
      const int i = static_cast<int>(terms_.size());
      const long double t =
          own_ && entry_.termWith ? entry_.termWith(x_, i, constants_) : entry_.term(x_, i);
      const bool odd = i % 2 != 0;
      switch (sign_) {
        case SignChoice::Catalogue:
          terms_.push_back(t);
          break;
        case SignChoice::Flipped:
          terms_.push_back(-t);
          break;
        case SignChoice::Dropped:
          terms_.push_back(odd ? -t : t);
          break;
        case SignChoice::DroppedFlipped:
          terms_.push_back(odd ? t : -t);
          break;
      }
    }
    return terms_[static_cast<std::size_t>(n)];
  }

 private:
  const EntryDefinition& entry_;
  long double x_;
  Constants constants_;
  bool own_;  // constants other than the catalogue's
  SignChoice sign_;
  bool intFactorial_;
  std::vector<long double> terms_;
};

// SN under a student's rules: terms first..last in the rules' arithmetic.
double ruleSnSum(Terms& terms, int first, int last, Arithmetic arithmetic) {
  if (first < 0 || last - first + 1 > kMaxRuleTerms) return kNotFinished;
  Sum sum{arithmetic};
  for (int i = first; i <= last; ++i) sum.add(terms[i]);
  return sum.value;
}

// Every SE from one first index, in float or double, for every stopping rule
// and E choice, in one walk over the terms. A term below a larger E comes no
// later than one below a smaller E, so with the E choices from the largest
// down, those that a stopping rule has ended are always the first few: one
// position per rule says which, and each term costs the same however many E
// choices are still open.
void stoppedSums(Terms& terms, int first, bool inDouble, const double (&limits)[kEChoiceCount],
                 int eChoices, int termCap, StoppedValue (&out)[kSeStopCount][kEChoiceCount]) {
  bool done[kSeStopCount][kEChoiceCount] = {};
  int open = kSeStopCount * eChoices;
  for (int s = 0; s < kSeStopCount; ++s)
    for (int e = 0; e < kEChoiceCount; ++e) out[s][e] = {kNotFinished, termCap, false};
  if (first < 0) return;
  const auto finish = [&](SeStop stop, int e, double value, int count) {
    const int s = static_cast<int>(stop);
    if (done[s][e]) return;
    done[s][e] = true;
    out[s][e] = {value, count, true};
    --open;
  };
  int order[kEChoiceCount];  // E choices, largest E first
  for (int e = 0; e < eChoices; ++e) order[e] = e;
  std::stable_sort(order, order + eChoices, [&](int a, int b) { return limits[a] > limits[b]; });
  // How many E choices (in that order) a term has fallen below so far: by
  // absolute value (|t| < E, and |t| <= E), and with its sign (t < E); and how
  // many of the first have had the one term more that OnePastSmallTerm adds.
  int below = 0, atOrBelow = 0, signedBelow = 0, onePast = 0;
  Sum sum{inDouble ? Arithmetic::Double : Arithmetic::Float};
  // The other E choices are looked for within a few times the terms the
  // entry's own E takes: a walk to 1e-9 through a slow series would take the
  // whole cap at every x.
  int otherELimit = termCap;
  for (int count = 0; count < termCap && open > 0; ++count) {
    if (count == otherELimit) {
      for (int s = 0; s < kSeStopCount; ++s)
        for (int e = 1; e < eChoices; ++e)
          if (!done[s][e]) done[s][e] = true, --open;
      if (open == 0) break;
    }
    const long double exact = terms[first + count];
    const double t =
        inDouble ? static_cast<double>(exact) : static_cast<double>(static_cast<float>(exact));
    const double size = std::fabs(t);
    int nowBelow = below;
    while (nowBelow < eChoices && size < limits[order[nowBelow]]) ++nowBelow;
    for (int i = below; i < nowBelow; ++i)
      finish(SeStop::SkipsLastTerm, order[i], sum.value, count);
    // The reference adds the float term; a double program adds the double one.
    sum.add(inDouble ? exact : static_cast<long double>(t));
    // A sum that has overflowed or turned NaN (inf - inf, inf / inf in a term
    // past the interval) stays so: it gives no number however long it runs.
    if (!std::isfinite(sum.value)) break;
    for (; onePast < below; ++onePast)
      finish(SeStop::OnePastSmallTerm, order[onePast], sum.value, count + 1);
    for (; below < nowBelow; ++below) {
      if (order[below] == 0) otherELimit = std::min(otherELimit, termsWorthWalking(count));
      finish(SeStop::Standard, order[below], sum.value, count + 1);
    }
    for (; atOrBelow < eChoices && size <= limits[order[atOrBelow]]; ++atOrBelow)
      finish(SeStop::StopsAtOrBelowE, order[atOrBelow], sum.value, count + 1);
    for (; signedBelow < eChoices && t < limits[order[signedBelow]]; ++signedBelow)
      finish(SeStop::SignedStop, order[signedBelow], sum.value, count + 1);
  }
}

// SE over every fixed count of terms up to kFixedCountCap, in float and in
// double, as far as the sums stay finite.
void fixedCountSums(Terms& terms, int first, PointSums& sums) {
  const int cap = std::min(kFixedCountCap, kMaxRuleTerms);
  for (int d = 0; d < 2; ++d) {
    Sum sum{d == 1 ? Arithmetic::Double : Arithmetic::Float};
    auto& out = sums.fixed[d];
    out.reserve(static_cast<std::size_t>(cap));
    for (int i = 0; i < cap && std::isfinite(sum.value); ++i) {
      const long double exact = terms[first + i];
      sum.add(d == 1 ? exact : static_cast<long double>(static_cast<float>(exact)));
      out.push_back(sum.value);
    }
  }
}

}  // namespace

Constants constantsOf(const SeriesRules& rules) {
  Constants c;
  if (rules.pi == ConstantValue::Double) c.pi = std::numbers::pi;  // widened as kPi is
  if (rules.pi == ConstantValue::Short) c.pi = 3.14;
  if (rules.e == ConstantValue::Double) c.e = std::numbers::e;
  if (rules.e == ConstantValue::Short) c.e = 2.71;
  return c;
}

namespace {

// Whether changing the constants changes entry k's formulas at a.
bool changes(int k, const Constants& other) {
  const EntryDefinition& entry = catalogueEntry(k);
  const long double x = entry.a;
  for (int n = entry.N0; n < entry.N0 + 3 && entry.termWith; ++n)
    if (entry.termWith(x, n, other) != entry.termWith(x, n, Constants{})) return true;
  return entry.exactWith && entry.exactWith(x, other) != entry.exactWith(x, Constants{});
}

}  // namespace

bool usesPi(int k) {
  return changes(k, {3, kE});
}

bool usesE(int k) {
  return changes(k, {kPi, 3});
}

bool usesFactorial(int k) {
  const EntryDefinition& entry = catalogueEntry(k);
  // An int holds 12! and 19!!: the terms that differ come soon after.
  constexpr int kTermsLooked = 40;
  for (const long double x :
       {static_cast<long double>(entry.a), static_cast<long double>(entry.b)}) {
    for (int n = entry.N0; n < entry.N0 + kTermsLooked; ++n) {
      const long double t = entry.term(x, n);
      IntegerFactorials inInt;
      const long double wrapped = entry.term(x, n);
      if (t != wrapped && !(std::isnan(t) && std::isnan(wrapped))) return true;
    }
  }
  return false;
}

Detail detailFor(const SeriesRules& rules) {
  if (rules.limit != 0 || rules.seCount != 0) return Detail::AllE;
  if (rules.snFirst != 0 || rules.snLast != 0 || rules.seFirst != 0) return Detail::Shifts;
  return Detail::Standard;
}

std::unique_ptr<PointSums> computePointSums(int k, const TableParams& p, double x,
                                            const SeriesRules& rules, Detail detail, int termCap) {
  const EntryDefinition& entry = catalogueEntry(k);
  auto sums = std::make_unique<PointSums>();
  sums->detail = detail;
  const bool shifts = detail != Detail::Standard;
  Terms terms(entry, x, rules);
  const bool own = rules.pi != ConstantValue::Catalogue || rules.e != ConstantValue::Catalogue;
  const long double exact =
      own && entry.exactWith ? entry.exactWith(x, constantsOf(rules)) : entry.exact(x);
  sums->y[0] = static_cast<float>(exact);
  sums->y[1] = static_cast<double>(exact);
  for (int a = 0; a < 3; ++a)
    for (int f = 0; f < kShiftCount; ++f)
      for (int l = 0; l < kShiftCount; ++l)
        sums->sn[a][f][l] =
            shifts || (f == 1 && l == 1)
                ? ruleSnSum(terms, p.N0 + f - 1, p.N - 1 + l - 1, static_cast<Arithmetic>(a))
                : kNotFinished;
  if (detail == Detail::AllE) fixedCountSums(terms, p.N0, *sums);
  const int eChoices = detail == Detail::AllE ? kEChoiceCount : 1;
  for (int d = 0; d < 2; ++d) {
    double limits[kEChoiceCount];
    limits[0] = d == 0 ? static_cast<double>(p.E) : typedValue(p.E);
    for (int e = 1; e < kEChoiceCount; ++e)
      limits[e] = d == 0 ? static_cast<double>(static_cast<float>(kUsualE[e - 1])) : kUsualE[e - 1];
    for (int f = 0; f < kShiftCount; ++f)
      stoppedSums(terms, shifts || f == 1 ? p.N0 + f - 1 : -1, d == 1, limits, eChoices, termCap,
                  sums->se[d][f]);
  }
  return sums;
}

const StoppedValue& PointSums::stopped(const SeriesRules& rules) const {
  return se[rules.arithmetic == Arithmetic::Double ? 1 : 0][rules.seFirst + 1]
           [static_cast<int>(rules.seStop)][rules.limit];
}

double PointSums::value(int column, const SeriesRules& rules) const {
  if (column == kColumnSn)
    return sn[static_cast<int>(rules.arithmetic)][rules.snFirst + 1][rules.snLast + 1];
  if (column == kColumnSe && rules.seCount > 0) {
    const auto& sums = fixed[rules.arithmetic == Arithmetic::Double ? 1 : 0];
    const auto i = static_cast<std::size_t>(rules.seCount - 1);
    return i < sums.size() ? sums[i] : kNotFinished;
  }
  if (column == kColumnSe) return stopped(rules).value;
  return y[rules.arithmetic == Arithmetic::Double ? 1 : 0];
}

RuleValues computeRuleRow(int k, double x, SeriesRules rules) {
  const std::unique_ptr<PointSums> sums =
      computePointSums(k, entryParams(k), x, rules, detailFor(rules));
  const StoppedValue& se = sums->stopped(rules);
  const double sn = sums->value(kColumnSn, rules);
  return {sn, se.value, sums->value(kColumnY, rules), se.terms, se.finished && !std::isnan(sn)};
}

std::vector<double> xGrid(int k, XStepping stepping) {
  return xGrid(entryParams(k), stepping);
}

std::vector<double> xGrid(const TableParams& p, XStepping stepping) {
  std::vector<double> xs;
  if (stepping == XStepping::Reference) {
    for (float x : tableArguments(p)) xs.push_back(x);
    return xs;
  }
  const int steps = p.rows - 1;
  if (stepping == XStepping::FloatMultiplied || stepping == XStepping::FloatAccumulated) {
    const float a = p.a, b = p.b;
    const float h = (b - a) / static_cast<float>(steps);
    float x = a;
    for (int i = 0; i <= steps; ++i) {
      xs.push_back(stepping == XStepping::FloatMultiplied ? a + static_cast<float>(i * h) : x);
      x += h;
    }
    return xs;
  }
  double a = typedValue(p.a), b = typedValue(p.b);
  if (stepping == XStepping::PiMultiplied || stepping == XStepping::PiAccumulated) {
    piMultiple(p.a, &a);
    piMultiple(p.b, &b);
  }
  const bool multiplied =
      stepping == XStepping::DoubleMultiplied || stepping == XStepping::PiMultiplied;
  const double h = (b - a) / steps;
  double x = a;
  for (int i = 0; i <= steps; ++i) {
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
