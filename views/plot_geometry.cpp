// The plots' numbers: the dense grid of rows, the curves drawn from it, and
// the scales with their ticks, shared by the terminal and the SVG picture.
#include "plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The tick step for a span: 1, 2 or 5 times a power of ten, giving at most
// maxTicks + 1 ticks.
double niceStep(double span, int maxTicks) {
  // Example: a span of 7 with maxTicks 5 gives rough 1.4 and power 1; factor 1 is too small, so
  // the step is 2. The max keeps a maxTicks of 0 from dividing by zero.
  const double rough = span / std::max(maxTicks, 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= rough) return factor * power;
  // Reached when rounding in log10 or pow leaves power so low that even ten times it falls short
  // of rough.
  return 10 * power;
}

PlotAxis linearAxis(double low, double high, int maxTicks, bool widen) {
  // Infinite bounds, as valueAxis passes when it found no finite value, become -1 to 1; a lone
  // value 4 becomes 2 to 6.
  if (!(low < high)) {  // one value, or none at all
    const double centre = std::isfinite(low) ? low : 0;
    const double half = centre == 0 ? 1 : std::fabs(centre) / 2;
    low = centre - half;
    high = centre + half;
  }
  const double step = niceStep(high - low, maxTicks);
  if (widen) {
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
  }
  // The decimals follow the step's leading digit: 0.5 needs one, 0.02 two, 20 none.
  PlotAxis axis{low, high, false, {}, std::max(0, -static_cast<int>(std::floor(std::log10(step))))};
  // The small tolerance, here and in the loop's end test, keeps a tick that rounding puts just
  // outside the range. Ticks are multiples of step, not running sums, so errors do not pile up.
  const double first = std::ceil(low / step - 1e-9);
  for (double i = first; i * step <= high + step * 1e-9; ++i) {
    const double tick = i * step;
    // A plain 0 also replaces the negative zero that ceil can return, which would be printed with
    // a minus sign.
    axis.ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0 : tick);
  }
  return axis;
}

}  // namespace

PlotData computePlotData(int k, int samples) {
  return computePlotData(entryValueTable(k), samples);
}

// Merges the table's own x values into an even grid over a to b, so the curves pass exactly
// through the table's points.
PlotData computePlotData(const ValueTable& table, int samples) {
  const int k = table.entry;
  const TableParams& p = table.params;
  std::vector<float> xs;
  for (const ValueRow& row : table.rows) xs.push_back(row.x);
  // Two samples at least, or samples - 1 below would divide by zero.
  samples = std::max(samples, 2);
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / (samples - 1);
    xs.push_back(
        static_cast<float>(static_cast<double>(p.a) + (static_cast<double>(p.b) - p.a) * t));
  }
  // unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

  PlotData data{k, p, table.text, {}, table.rows};
  const VariantFn entry = variantTable[k];
  for (const float x : xs) {
    // Exact float comparison works because xs holds copies of the table's x values; their rows are
    // reused, and only the other points are computed.
    const auto row = std::find_if(table.rows.begin(), table.rows.end(),
                                  [x](const ValueRow& r) { return r.x == x; });
    data.points.push_back(row != table.rows.end() ? *row : computeValueRow(entry, p, x));
  }
  return data;
}

// In each curve v runs parallel to data.points and marks to data.table.
std::vector<PlotCurve> plotCurves(const PlotData& data, PlotKind kind) {
  const auto curve = [&data](unsigned bit, const char* name, auto value) {
    PlotCurve c{bit, name, {}, {}};
    for (const ValueRow& row : data.points) c.v.push_back(value(row));
    for (const ValueRow& row : data.table) c.marks.push_back(value(row));
    return c;
  };
  // Widened before subtracting, so the difference is not rounded to float.
  const auto wide = [](float v) { return static_cast<double>(v); };
  if (kind == PlotKind::Errors) {
    return {curve(kCurveSn, "|SN − Y|",
                  [&](const ValueRow& r) { return std::fabs(wide(r.sn) - wide(r.y)); }),
            curve(kCurveSe, "|SE − Y|",
                  [&](const ValueRow& r) { return std::fabs(wide(r.se) - wide(r.y)); })};
  }
  return {curve(kCurveY, "Y", [&](const ValueRow& r) { return wide(r.y); }),
          curve(kCurveSn, "SN", [&](const ValueRow& r) { return wide(r.sn); }),
          curve(kCurveSe, "SE", [&](const ValueRow& r) { return wide(r.se); })};
}

PlotAxis xAxis(const PlotData& data, int maxTicks) {
  // Not widened: the axis ends exactly at a and b, with ticks inside. From 0.1 to 1 with maxTicks
  // 5 they run 0.2, 0.4 up to 1.
  return linearAxis(data.params.a, data.params.b, maxTicks, false);
}

PlotAxis valueAxis(const std::vector<PlotCurve>& curves, PlotKind kind, int maxTicks) {
  const bool logarithmic = kind == PlotKind::Errors;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  bool zero = false;  // a sum equal to Y, which no decade holds
  for (const PlotCurve& c : curves) {
    for (double v : c.v) {
      zero = zero || v == 0;
      // NaN and infinities would spoil the range, and a logarithm needs a positive value.
      if (!std::isfinite(v) || (logarithmic && v <= 0)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!logarithmic) return linearAxis(low, high, maxTicks, true);

  // Whole decades; every sum equal to Y everywhere leaves nothing to span.
  double first = std::isfinite(low) ? std::floor(std::log10(low)) : -8;
  // Errors from 3e-8 to 2e-5 span the decades -8 to -4.
  double last = std::isfinite(high) ? std::ceil(std::log10(high)) : 0;
  // A lone exact power of ten has equal floor and ceiling, and axisFraction would divide by zero.
  if (last <= first) last = first + 1;
  // Zeros get a decade of their own below the lowest, whose tick reads 0.
  if (zero) --first;
  PlotAxis axis{std::pow(10.0, first), std::pow(10.0, last), true, {}, 0};
  // Whole decades between ticks: 12 decades with maxTicks 5 give a tick every 3.
  const double every = std::ceil((last - first) / std::max(maxTicks, 1));
  if (zero) axis.ticks.push_back(0);
  // With zeros the bottom edge already carries the tick 0, so the powers start one stride higher.
  for (double e = first + (zero ? every : 0); e <= last; e += every)
    axis.ticks.push_back(std::pow(10.0, e));
  return axis;
}

double axisFraction(const PlotAxis& axis, double v) {
  if (!axis.logarithmic) return (v - axis.low) / (axis.high - axis.low);
  // Zero has no logarithm; it sits on the bottom edge, where valueAxis puts its tick.
  if (v <= 0) return 0;
  return (std::log10(v) - std::log10(axis.low)) / (std::log10(axis.high) - std::log10(axis.low));
}

std::string tickLabel(const PlotAxis& axis, double tick) {
  char text[32];
  if (!axis.logarithmic) {
    std::snprintf(text, sizeof text, "%.*f", axis.decimals, tick);
    return text;
  }
  if (tick == 0) return "0";
  // Rounded, since log10 of a computed power may miss the whole number slightly; -2 reads 0.01,
  // and -5 reads 1e-5.
  const int power = static_cast<int>(std::lround(std::log10(tick)));
  if (power >= -3 && power <= 3)
    std::snprintf(text, sizeof text, "%.*f", std::max(0, -power), tick);
  else
    std::snprintf(text, sizeof text, "1e%d", power);
  return text;
}

std::string plotTitle(const PlotData& data, PlotKind kind, bool ascii) {
  if (ascii) {
    return data.formula + ", entry " + std::to_string(data.entry) + ": " +
           (kind == PlotKind::Errors ? "|SN - Y| and |SE - Y|, log scale" : "Y, SN and SE");
  }
  const std::string what =
      kind == PlotKind::Errors ? "|SN − Y| и |SE − Y|, логарифмическая шкала" : "Y, SN и SE";
  return data.formula + ", вариант " + std::to_string(data.entry) + ": " + what;
}

// A bit other than Y's or SN's gets SE's style. The styles are static, so the returned reference
// stays valid.
const SvgCurveStyle& svgCurveStyle(unsigned bit) {
  static constexpr SvgCurveStyle kY{"#1f5fbf", ""};
  static constexpr SvgCurveStyle kSn{"#1e9a3a", " stroke-dasharray=\"9 5\""};
  static constexpr SvgCurveStyle kSe{"#d62828", " stroke-dasharray=\"2 4\""};
  return bit == kCurveY ? kY : bit == kCurveSn ? kSn : kSe;
}
