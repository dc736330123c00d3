// The picture as a standalone SVG document for a lab report: title, legend,
// axes with ticks and a light grid, the curves, and the table's eleven points
// marked on each of them.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_geometry.h"
#include "text.h"

namespace {

constexpr double kWidth = 960, kHeight = 600;
constexpr double kLeft = 90, kRight = 30, kTop = 90, kBottom = 60;  // margins of the plot box
constexpr double kBoxWidth = kWidth - kLeft - kRight, kBoxHeight = kHeight - kTop - kBottom;

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// The mark of a table point at (x, y): a wide circle on Y, a square on SN and
// a small diamond on SE, hollow, so that where the three coincide all show.
std::string marker(unsigned bit, double x, double y) {
  const std::string style = "fill=\"none\" stroke=\"" + std::string(svgCurveStyle(bit).colour) +
                            "\" stroke-width=\"1.5\"/>\n";
  switch (bit) {
    case kCurveY:
      return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"7\" " + style;
    case kCurveSn:
      return "<rect x=\"" + number(x - 4) + "\" y=\"" + number(y - 4) +
             "\" width=\"8\" height=\"8\" " + style;
    default:
      return "<path d=\"M" + number(x) + " " + number(y - 3.5) +
             " l3.5 3.5 l-3.5 3.5 l-3.5 -3.5 z\" " + style;
  }
}

// Characters, not bytes, of a UTF-8 text.
double characters(const std::string& text) {
  return static_cast<double>(displayWidth(text));
}

}  // namespace

std::string plotSvg(const PlotData& data, PlotKind kind) {
  const std::vector<PlotCurve> curves = plotCurves(data, kind);
  const PlotAxis axisX = xAxis(data, 10);
  const PlotAxis axisY = valueAxis(curves, kind, 8);
  const auto px = [&](double x) { return kLeft + axisFraction(axisX, x) * kBoxWidth; };
  const auto py = [&](double v) { return kTop + (1 - axisFraction(axisY, v)) * kBoxHeight; };

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(kWidth) + "\" height=\"" + number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) +
      " " + number(kHeight) +
      "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"13\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += "<text x=\"" + number(kWidth / 2) +
         "\" y=\"30\" text-anchor=\"middle\" font-size=\"18\">" + markupEscaped(plotTitle(data, kind)) +
         "</text>\n";

  // Legend: a stretch of each curve with its mark, in a row under the title.
  double legendX = kLeft;
  for (const PlotCurve& c : curves) {
    const SvgCurveStyle& style = svgCurveStyle(c.bit);
    out += "<line x1=\"" + number(legendX) + "\" y1=\"58\" x2=\"" + number(legendX + 40) +
           "\" y2=\"58\" stroke=\"" + style.colour + "\" stroke-width=\"2\"" + style.dashes +
           "/>\n";
    out += marker(c.bit, legendX + 20, 58);
    out += "<text x=\"" + number(legendX + 48) + "\" y=\"62\">" + markupEscaped(c.name) + "</text>\n";
    legendX += 70 + 8 * characters(c.name);
  }
  out +=
      "<text x=\"" + number(legendX) + "\" y=\"62\" fill=\"#555\">точки — строки таблицы</text>\n";

  // Grid and ticks.
  out += "<g stroke=\"#ddd\" stroke-width=\"1\">\n";
  for (double t : axisX.ticks)
    out += "<line x1=\"" + number(px(t)) + "\" y1=\"" + number(kTop) + "\" x2=\"" + number(px(t)) +
           "\" y2=\"" + number(kTop + kBoxHeight) + "\"/>\n";
  for (double t : axisY.ticks)
    out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(py(t)) + "\" x2=\"" +
           number(kLeft + kBoxWidth) + "\" y2=\"" + number(py(t)) + "\"/>\n";
  out += "</g>\n<g stroke=\"black\" stroke-width=\"1\">\n";
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" +
         number(kBoxWidth) + "\" height=\"" + number(kBoxHeight) + "\" fill=\"none\"/>\n";
  for (double t : axisX.ticks)
    out += "<line x1=\"" + number(px(t)) + "\" y1=\"" + number(kTop + kBoxHeight) + "\" x2=\"" +
           number(px(t)) + "\" y2=\"" + number(kTop + kBoxHeight + 6) + "\"/>\n";
  for (double t : axisY.ticks)
    out += "<line x1=\"" + number(kLeft - 6) + "\" y1=\"" + number(py(t)) + "\" x2=\"" +
           number(kLeft) + "\" y2=\"" + number(py(t)) + "\"/>\n";
  out += "</g>\n";
  for (double t : axisX.ticks)
    out += "<text x=\"" + number(px(t)) + "\" y=\"" + number(kTop + kBoxHeight + 22) +
           "\" text-anchor=\"middle\">" + tickLabel(axisX, t) + "</text>\n";
  for (double t : axisY.ticks)
    out += "<text x=\"" + number(kLeft - 10) + "\" y=\"" + number(py(t) + 4) +
           "\" text-anchor=\"end\">" + tickLabel(axisY, t) + "</text>\n";
  out += "<text x=\"" + number(kLeft + kBoxWidth) + "\" y=\"" + number(kHeight - 12) +
         "\" text-anchor=\"end\" font-style=\"italic\">x</text>\n";

  // The curves, broken where a value is not finite, clipped to the box.
  out += "<clipPath id=\"box\"><rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) +
         "\" width=\"" + number(kBoxWidth) + "\" height=\"" + number(kBoxHeight) +
         "\"/></clipPath>\n<g clip-path=\"url(#box)\" fill=\"none\" stroke-width=\"2\">\n";
  for (const PlotCurve& c : curves) {
    std::string path;
    bool joined = false;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      const double v = c.v[i];
      if (!std::isfinite(v)) {
        joined = false;
        continue;
      }
      path += (joined ? " L" : " M") + number(px(data.points[i].x)) + " " + number(py(v));
      joined = true;
    }
    const SvgCurveStyle& style = svgCurveStyle(c.bit);
    out += "<path stroke=\"" + std::string(style.colour) + "\"" + style.dashes + " d=\"" +
           path.substr(path.empty() ? 0 : 1) + "\"/>\n";
  }
  out += "</g>\n<g>\n";
  for (const PlotCurve& c : curves)
    for (std::size_t i = 0; i < data.table.size(); ++i)
      if (std::isfinite(c.marks[i])) out += marker(c.bit, px(data.table[i].x), py(c.marks[i]));
  out += "</g>\n</svg>\n";
  return out;
}
