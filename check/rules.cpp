// Entry tables computed the way students compute them: in float as the
// reference does or in double, with the sums' index ranges and stopping rules
// they get wrong, and x stepped their ways. The terms are always the
// catalogue's own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "checking.h"
#include "evaluation.h"

namespace {

constexpr double kNotFinished = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxPiDenominator = 60;

// How a student's arithmetic holds and adds the terms of SN: in float as the
// reference adds them, each term at extended precision; each term rounded to
// float first, as a term function that returns float hands it over; or in
// double.
SumRule snRuleOf(Arithmetic arithmetic, int first, int count) {
  SumRule rule;
  rule.term = arithmetic == Arithmetic::Float        ? TermPrecision::Extended
              : arithmetic == Arithmetic::FloatTerms ? TermPrecision::Float
                                                     : TermPrecision::Double;
  rule.sum = arithmetic == Arithmetic::Double ? SumPrecision::Double : SumPrecision::Float;
  rule.first = first;
  rule.count = count;
  return rule;
}

// SE's arithmetic: the reference's float terms added in float, or double.
SumRule seRuleOf(bool inDouble, int first, int cap) {
  SumRule rule;
  rule.term = inDouble ? TermPrecision::Double : TermPrecision::Float;
  rule.sum = inDouble ? SumPrecision::Double : SumPrecision::Float;
  rule.first = first;
  rule.cap = cap;
  return rule;
}

// The terms of one entry at one x under one program's formula choices, each
// computed once, on demand.
class Terms {
 public:
  Terms(const EntryDefinition& entry, long double x, const SeriesRules& rules)
      : entry_(entry), x_(x), choices_(formulaChoicesOf(rules)), sign_(rules.sign) {}
  long double operator[](int n) {
    while (static_cast<int>(terms_.size()) <= n) {
      const int i = static_cast<int>(terms_.size());
      const long double t = entry_.termWith(x_, i, choices_);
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
  FormulaChoices choices_;
  SignChoice sign_;
  std::vector<long double> terms_;
};

// SN under a student's rules from one first index, for every last index
// (N - 1 + offset) of the window, in one walk: out[kMaxShift + offset].
void ruleSnSums(Terms& terms, int first, int lastIndex, Arithmetic arithmetic,
                double (&out)[kShiftCount]) {
  for (double& v : out) v = kNotFinished;
  const int lowest = lastIndex - kMaxShift, highest = lastIndex + kMaxShift;
  if (first < 0 || highest - first + 1 > kMaxRuleTerms) return;
  // An empty sum (last before first) is 0, as a loop that never runs leaves it.
  for (int last = lowest; last < first && last <= highest; ++last) out[last - lowest] = 0;
  const auto termAt = [&terms](int n) { return terms[n]; };
  sumSeries(termAt, snRuleOf(arithmetic, first, highest - first + 1),
            [&](int n, long double, long double sum) {
              if (n >= lowest) out[n - lowest] = static_cast<double>(sum);
              return true;
            });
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
  // A stable insertion sort: a dozen choices, and no buffer to allocate.
  for (int e = 0; e < eChoices; ++e) {
    int i = e;
    for (; i > 0 && limits[order[i - 1]] < limits[e]; --i) order[i] = order[i - 1];
    order[i] = e;
  }
  // How many E choices (in that order) a term has fallen below so far: by
  // absolute value (|t| < E, and |t| <= E), and with its sign (t < E); and how
  // many of the first have had the one term more that OnePastSmallTerm adds.
  int below = 0, atOrBelow = 0, signedBelow = 0, onePast = 0;
  // The other E choices are looked for within a few times the terms the
  // entry's own E takes: a walk to 1e-9 through a slow series would take the
  // whole cap at every x.
  int otherELimit = termCap;
  long double before = 0;  // the sum before the term
  const auto termAt = [&terms](int n) { return terms[n]; };
  const auto observe = [&](int n, long double held, long double now) {
    const int count = n - first;
    const double sum = static_cast<double>(now);
    if (count == otherELimit) {
      for (int s = 0; s < kSeStopCount; ++s)
        for (int e = 1; e < eChoices; ++e)
          if (!done[s][e]) done[s][e] = true, --open;
      if (open == 0) return false;
    }
    const double t = static_cast<double>(held);
    const double size = std::fabs(t);
    int nowBelow = below;
    while (nowBelow < eChoices && size < limits[order[nowBelow]]) ++nowBelow;
    for (int i = below; i < nowBelow; ++i)
      finish(SeStop::SkipsLastTerm, order[i], static_cast<double>(before), count);
    before = now;
    // A sum that has overflowed or turned NaN (inf - inf, inf / inf in a term
    // past the interval) stays so: it gives no number however long it runs.
    if (!std::isfinite(sum)) return false;
    for (; onePast < below; ++onePast)
      finish(SeStop::OnePastSmallTerm, order[onePast], sum, count + 1);
    for (; below < nowBelow; ++below) {
      if (order[below] == 0) otherELimit = std::min(otherELimit, termsWorthWalking(count));
      finish(SeStop::Standard, order[below], sum, count + 1);
    }
    for (; atOrBelow < eChoices && size <= limits[order[atOrBelow]]; ++atOrBelow)
      finish(SeStop::StopsAtOrBelowE, order[atOrBelow], sum, count + 1);
    for (; signedBelow < eChoices && t < limits[order[signedBelow]]; ++signedBelow)
      finish(SeStop::SignedStop, order[signedBelow], sum, count + 1);
    return open > 0;
  };
  SumRule rule = seRuleOf(inDouble, first, termCap);
  rule.count = termCap;
  sumSeries(termAt, rule, observe);
}

// SE over every fixed count of terms up to kFixedCountCap, in float and in
// double, as far as the sums stay finite.
void fixedCountSums(Terms& terms, int first, PointSums& sums) {
  const int cap = std::min(kFixedCountCap, kMaxRuleTerms);
  const auto termAt = [&terms](int n) { return terms[n]; };
  for (int d = 0; d < 2; ++d) {
    auto& out = sums.fixed[d];
    out.reserve(static_cast<std::size_t>(cap));
    SumRule rule = seRuleOf(d == 1, first, cap);
    rule.count = cap;
    sumSeries(termAt, rule, [&out](int, long double, long double sum) {
      out.push_back(static_cast<double>(sum));
      return std::isfinite(out.back());
    });
  }
}

}  // namespace

FormulaChoices formulaChoicesOf(const SeriesRules& rules) {
  FormulaChoices c;
  c.intFactorial = rules.intFactorial;
  c.pi = piValue(rules.pi);
  c.e = eValue(rules.e);
  return c;
}

namespace {

// pi and e under each ConstantValue in its order, each typed as a double
// (widened as kPi is), not as a long double decimal; e has no Typed value.
constexpr double kPiValues[] = {kPi, std::numbers::pi, 3.14, 3.1416, 3.1415926};
constexpr double kEValues[] = {kE, std::numbers::e, 2.71, 2.718, kE};

}  // namespace

long double piValue(ConstantValue choice) {
  return kPiValues[static_cast<int>(choice)];
}

long double eValue(ConstantValue choice) {
  return kEValues[static_cast<int>(choice)];
}

namespace {

// Whether changing the constants changes entry k's formulas at a.
bool changes(int k, const FormulaChoices& other) {
  const EntryDefinition& entry = catalogueEntry(k);
  const long double x = entry.a;
  for (int n = entry.N0; n < entry.N0 + 3; ++n)
    if (entry.termWith(x, n, other) != entry.term(x, n)) return true;
  return entry.exactWith(x, other) != entry.exact(x);
}

}  // namespace

bool usesPi(int k) {
  return changes(k, {3, kE, false});
}

bool usesE(int k) {
  return changes(k, {kPi, 3, false});
}

bool usesFactorial(int k) {
  const EntryDefinition& entry = catalogueEntry(k);
  // An int holds 12! and 19!!: the terms that differ come soon after.
  constexpr int kTermsLooked = 40;
  for (const long double x :
       {static_cast<long double>(entry.a), static_cast<long double>(entry.b)}) {
    for (int n = entry.N0; n < entry.N0 + kTermsLooked; ++n) {
      const long double t = entry.term(x, n);
      const long double wrapped = entry.termWith(x, n, {kPi, kE, true});
      if (t != wrapped && !(std::isnan(t) && std::isnan(wrapped))) return true;
    }
  }
  return false;
}

Detail detailFor(const SeriesRules& rules) {
  if (rules.seCount != 0) return Detail::FixedCounts;
  if (rules.limit != 0) return Detail::AllE;
  if (rules.snFirst != 0 || rules.snLast != 0 || rules.seFirst != 0) return Detail::Shifts;
  return Detail::Standard;
}

std::unique_ptr<PointSums> computePointSums(int k, const TableParams& p, double x,
                                            const SeriesRules& rules, Detail detail, int termCap) {
  const EntryDefinition& entry = catalogueEntry(k);  // its formulas; p its parameters
  // Every value below is written: no zeroing first.
  std::unique_ptr<PointSums> sums(new PointSums);
  sums->detail = detail;
  const bool shifts = detail != Detail::Standard;
  Terms terms(entry, x, rules);
  const long double exact = entry.exactWith(x, formulaChoicesOf(rules));
  sums->y[0] = static_cast<float>(exact);
  sums->y[1] = static_cast<double>(exact);
  for (int a = 0; a < 3; ++a) {
    for (int f = 0; f < kShiftCount; ++f) {
      if (shifts || f == kMaxShift)
        ruleSnSums(terms, p.N0 + f - kMaxShift, p.N - 1, static_cast<Arithmetic>(a),
                   sums->sn[a][f]);
      else
        for (double& v : sums->sn[a][f]) v = kNotFinished;
    }
  }
  if (detail == Detail::FixedCounts) fixedCountSums(terms, p.N0, *sums);
  const int eChoices = detail >= Detail::AllE ? kEChoiceCount : 1;
  for (int d = 0; d < 2; ++d) {
    double limits[kEChoiceCount];
    limits[0] = d == 0 ? static_cast<double>(p.E) : typedValue(p.E);
    for (int e = 1; e < kEChoiceCount; ++e)
      limits[e] = d == 0 ? static_cast<double>(static_cast<float>(kUsualE[e - 1])) : kUsualE[e - 1];
    for (int f = 0; f < kShiftCount; ++f)
      stoppedSums(terms, shifts || f == kMaxShift ? p.N0 + f - kMaxShift : -1, d == 1, limits,
                  eChoices, termCap, sums->se[d][f]);
  }
  return sums;
}

const StoppedValue& PointSums::stopped(const SeriesRules& rules) const {
  return se[rules.arithmetic == Arithmetic::Double ? 1 : 0][rules.seFirst + kMaxShift]
           [static_cast<int>(rules.seStop)][rules.limit];
}

double PointSums::value(int column, const SeriesRules& rules) const {
  if (column == kColumnSn)
    return sn[static_cast<int>(rules.arithmetic)][rules.snFirst + kMaxShift]
             [rules.snLast + kMaxShift];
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
  if (stepping == XStepping::PrintedMultiplied || stepping == XStepping::PrintedAccumulated) {
    const auto texts = parameterTexts(p);
    a = std::strtod(texts[0].value.c_str(), nullptr);
    b = std::strtod(texts[1].value.c_str(), nullptr);
  }
  if (stepping == XStepping::PiMultiplied || stepping == XStepping::PiAccumulated) {
    piMultiple(p.a, &a);
    piMultiple(p.b, &b);
  }
  const bool multiplied = stepping == XStepping::DoubleMultiplied ||
                          stepping == XStepping::PiMultiplied ||
                          stepping == XStepping::PrintedMultiplied;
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
