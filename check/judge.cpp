// Judging one printed value: against the float table exactly, against the
// double tables (at the student's own double x, and between the floats around
// it), within the float table's rounding, at the x a float program steps to,
// and (off the grid) anywhere in the interval of x its X stands for.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "checking.h"

namespace {

constexpr int kNearUlps = 2;

bool fits(Detail have, Detail want) {
  return static_cast<int>(have) >= static_cast<int>(want);
}

// The sums one judgement looks at, each x's found in the context once: the
// judgement asks for a dozen x many times over under the same formula and
// detail (only the arithmetic changes, which the sums hold all of), so the
// sums sumsAt gives for an x stay the same throughout.
class JudgedPoints {
 public:
  JudgedPoints(Context& ctx, int k) : ctx_(ctx), k_(k) {}
  const PointSums& at(double x, const SeriesRules& rules) {
    for (int i = 0; i < count_; ++i)
      if (found_[i].x == x) return *found_[i].sums;
    const PointSums& sums = sumsAt(ctx_, k_, x, rules);
    if (count_ < kKept) found_[count_++] = {x, &sums};
    return sums;
  }

 private:
  static constexpr int kKept = 24;
  struct Found {
    double x;
    const PointSums* sums;
  };
  Context& ctx_;
  int k_;
  Found found_[kKept];
  int count_ = 0;
};

// Whether some value between entry k's values at `near` and at `far` prints as
// s. Between two close x the values move smoothly, unless SE takes another
// number of terms there: then only the value at `near` counts.
bool printsBetween(JudgedPoints& points, const PrintedNumber& s, NumberStyle style, int column,
                   const SeriesRules& rules, double near, double far) {
  const PointSums& atNear = points.at(near, rules);
  double low = atNear.value(column, rules), high = low;
  if (far != near) {
    const PointSums& atFar = points.at(far, rules);
    if (column != kColumnSe || atFar.stopped(rules).terms == atNear.stopped(rules).terms) {
      low = std::min(low, atFar.value(column, rules));
      high = std::max(high, atFar.value(column, rules));
    }
  }
  return printsWithin(s, style, low, high);
}

}  // namespace

namespace {

// Entry k's sums on its own grid under the correct rules, computed on the
// first call for k and kept for the whole process, never changed after:
// telling another entry's table apart would otherwise cost every check 55
// tables. With them the most terms the entry's SE takes on its grid.
struct CatalogueSums {
  std::map<double, std::unique_ptr<PointSums>> atX;
  int longestSe = 0;
};

const CatalogueSums& catalogueSums(int k) {
  static std::array<std::once_flag, kVariantCount> once;
  static std::array<CatalogueSums, kVariantCount> entries;
  const auto i = static_cast<std::size_t>(k);
  std::call_once(once[i], [k, &sums = entries[i]] {
    for (double gridX : xGrid(k, XStepping::Reference)) {
      auto& at = sums.atX[gridX];
      at = computePointSums(k, entryParams(k), gridX, SeriesRules{}, Detail::Standard);
      for (Arithmetic a : {Arithmetic::Float, Arithmetic::Double}) {
        SeriesRules rules;
        rules.arithmetic = a;
        sums.longestSe = std::max(sums.longestSe, at->stopped(rules).terms);
      }
    }
  });
  return entries[i];
}

// The most terms the checked table's SE takes: at the catalogue's parameters
// in float or double, at a course's in float (the double table's differ by a
// term or so, which termsWorthWalking's margin covers).
int longestSe(const Context& ctx, int k) {
  if (ctx.catalogueParams || k != ctx.k) return catalogueSums(k).longestSe;
  int longest = 0;
  for (const ValueRow& row : ctx.reference.rows) longest = std::max(longest, row.seTerms);
  return longest;
}

// The terms worth walking for the checked table: a course's fine E may take
// a series past the catalogue's longest SE, and its reference table sums
// them all (up to kSeriesTermCap), so its sums are walked as far.
int walkCap(const Context& ctx, int k) {
  const int longest = longestSe(ctx, k);
  if (longest < kMaxRuleTerms - 1000 || ctx.catalogueParams || k != ctx.k)
    return termsWorthWalking(longest);
  return std::min(kSeriesTermCap, longest + longest / 4 + 1000);
}

// nullptr for an x off the grid.
const PointSums* catalogueSumsAt(int k, double x) {
  const auto& atX = catalogueSums(k).atX;
  const auto found = atX.find(x);
  return found == atX.end() ? nullptr : found->second.get();
}

}  // namespace

const PointSums& sumsAt(Context& ctx, int k, double x, const SeriesRules& rules) {
  const Detail detail = detailFor(rules);
  const SumsKey key{k, x, rules.pi, rules.e, rules.sign, rules.intFactorial};
  const bool own = k == ctx.k;  // another entry's table is at its own parameters
  const bool catalogueFormula = rules.pi == ConstantValue::Catalogue &&
                                rules.e == ConstantValue::Catalogue &&
                                rules.sign == SignChoice::Catalogue && !rules.intFactorial;
  if (detail == Detail::Standard && (!own || ctx.catalogueParams) && catalogueFormula) {
    if (const PointSums* shared = catalogueSumsAt(k, x)) return *shared;
  }
  auto& slot = ctx.sums[key];
  // A point asked for more than its standard sums is asked for every E soon:
  // the search tries them all. One walk for both costs less than two. So is
  // one under another formula (pi, e, the sign, the factorial), which only
  // the search asks for.
  if (!slot || !fits(slot->detail, detail))
    slot = computePointSums(
        k, own ? ctx.params : entryParams(k), x, rules,
        detail == Detail::Standard && catalogueFormula ? detail : std::max(detail, Detail::AllE),
        walkCap(ctx, k));
  return *slot;
}

Grids gridsAt(const TableParams& p) {
  return {xGrid(p, XStepping::Reference),         xGrid(p, XStepping::DoubleMultiplied),
          xGrid(p, XStepping::DoubleAccumulated), xGrid(p, XStepping::PiMultiplied),
          xGrid(p, XStepping::PiAccumulated),     xGrid(p, XStepping::FloatMultiplied),
          xGrid(p, XStepping::FloatAccumulated),  xGrid(p, XStepping::PrintedMultiplied),
          xGrid(p, XStepping::PrintedAccumulated)};
}

const Grids& gridsOf(int k) {
  static std::array<std::once_flag, kVariantCount> once;
  static std::array<Grids, kVariantCount> grids;
  const auto i = static_cast<std::size_t>(k);
  std::call_once(once[i], [k, &g = grids[i]] { g = gridsAt(entryParams(k)); });
  return grids[i];
}

void referenceContext(int k, const TableParams& p, Context* ctx) {
  ctx->k = k;
  ctx->catalogueParams = sameParams(p, entryParams(k));
  ctx->reference = valueTable(k, p);
  ctx->params = p;
  if (ctx->catalogueParams) {
    ctx->grids = &gridsOf(k);
  } else {
    ctx->courseGrids = gridsAt(p);
    ctx->grids = &ctx->courseGrids;
  }
}

double floatUlp(double v) {
  if (!std::isfinite(v)) return 0;
  const float f = std::fabs(static_cast<float>(v));
  return static_cast<double>(std::nextafter(f, INFINITY) - f);
}

bool accepted(Verdict v) {
  return v == Verdict::Match || v == Verdict::Near || v == Verdict::Double;
}

bool unprintable(const PrintedNumber& n) {
  return n.kind != PrintedNumber::Kind::Finite || !std::isfinite(n.value);
}

std::string tableText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

bool styleOf(const Context& ctx, const PrintedNumber& n, int column, NumberStyle* style) {
  if (ctx.columnVaries[column]) {
    *style = {NumberStyle::Kind::Significant, ctx.significant};
  } else if (n.kind != PrintedNumber::Kind::Finite) {
    *style = {NumberStyle::Kind::Fixed, 6};
  } else {
    if (n.decimals > kMaxComparedDigits) return false;
    *style = {n.exponentForm ? NumberStyle::Kind::Exponent : NumberStyle::Kind::Fixed, n.decimals};
  }
  return true;
}

Verdict judgeFloat(const PrintedNumber& s, NumberStyle style, double v, bool nearAllowed) {
  if (printsWithin(s, style, v, v)) return Verdict::Match;
  const double slack = kNearUlps * floatUlp(v);
  if (nearAllowed && slack > 0 && printsWithin(s, style, v - slack, v + slack))
    return Verdict::Near;
  return Verdict::Differs;
}

Verdict judgeValue(Context& ctx, int k, const PrintedNumber& s, NumberStyle style, int column,
                   const RowPoints& points, SeriesRules rules) {
  if (!points.valid) return Verdict::Differs;
  rules.arithmetic = Arithmetic::Float;
  JudgedPoints sums(ctx, k);
  const PointSums& atX = sums.at(points.xf, rules);
  const double inFloat = atX.value(column, rules);
  const bool finished = atX.stopped(rules).finished;
  if (judgeFloat(s, style, inFloat, false) == Verdict::Match) return Verdict::Match;
  rules.arithmetic = Arithmetic::Double;
  for (double xd : points.xd) {
    // The student's own double x first: where a term meets E all but exactly,
    // there alone SE stops where the student's program stops.
    if (printsBetween(sums, s, style, column, rules, xd, xd)) return Verdict::Double;
    // Then between the two floats around it, which absorb what the student's
    // double functions round otherwise than ours.
    const float x1 = static_cast<float>(xd);
    const float x2 = static_cast<double>(x1) != xd && std::isfinite(xd)
                         ? std::nextafter(x1, static_cast<float>(xd > x1 ? INFINITY : -INFINITY))
                         : x1;
    if (printsBetween(sums, s, style, column, rules, x1, x2)) return Verdict::Double;
  }
  const Verdict near = judgeFloat(s, style, inFloat);
  if (near != Verdict::Differs) return near;
  // x stepped in plain float, the sums in float, in float terms or in double.
  for (Arithmetic arithmetic : {Arithmetic::Float, Arithmetic::FloatTerms, Arithmetic::Double}) {
    rules.arithmetic = arithmetic;
    // In float terms X's own float first, then the stepped ones.
    const bool own = arithmetic == Arithmetic::FloatTerms;
    for (std::size_t i = own ? 0 : 1; i <= points.xfStepped.size(); ++i) {
      const float x = i == 0 ? points.xf : points.xfStepped[i - 1];
      if (arithmetic == Arithmetic::Float && x == points.xf) continue;
      const double v = sums.at(x, rules).value(column, rules);
      if (arithmetic == Arithmetic::Double ? printsWithin(s, style, v, v)
                                           : judgeFloat(s, style, v) != Verdict::Differs)
        return arithmetic == Arithmetic::Double ? Verdict::Double : Verdict::Near;
    }
  }
  // Where the sums at X itself never stop, neither do they nearby.
  if (points.xLow == points.xHigh || !finished) return Verdict::Differs;
  for (Arithmetic arithmetic : {Arithmetic::Float, Arithmetic::FloatTerms, Arithmetic::Double}) {
    rules.arithmetic = arithmetic;
    for (float end : {points.xLow, points.xHigh}) {
      if (printsBetween(sums, s, style, column, rules, points.xf, end) ||
          printsBetween(sums, s, style, column, rules, end, points.xf))
        return arithmetic == Arithmetic::Double ? Verdict::Double : Verdict::Near;
    }
  }
  return Verdict::Differs;
}

Verdict judgeX(const PrintedNumber& s, NumberStyle style, const Grids& g, std::size_t j) {
  const Verdict inFloat = judgeFloat(s, style, g.reference[j]);
  if (inFloat != Verdict::Differs) return inFloat;
  for (double x : {g.multiplied[j], g.accumulated[j], g.piMultiplied[j], g.piAccumulated[j],
                   g.printedMultiplied[j], g.printedAccumulated[j]})
    if (printsWithin(s, style, x, x)) return Verdict::Double;
  for (double x : {g.floatMultiplied[j], g.floatAccumulated[j]})
    if (printsWithin(s, style, x, x)) return Verdict::Near;
  return Verdict::Differs;
}

RowPoints gridPoints(const Grids& g, std::size_t j) {
  std::vector<double> xd;
  for (double x : {g.multiplied[j], g.accumulated[j], g.piMultiplied[j], g.piAccumulated[j],
                   g.reference[j], g.printedMultiplied[j], g.printedAccumulated[j]})
    if (std::find(xd.begin(), xd.end(), x) == xd.end()) xd.push_back(x);
  return {true,
          static_cast<float>(g.reference[j]),
          xd,
          {static_cast<float>(g.floatMultiplied[j]), static_cast<float>(g.floatAccumulated[j])}};
}
