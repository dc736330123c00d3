// The picture as a standalone SVG document for a lab report: title, legend,
// axes with ticks and a light grid, the curves, and the table's eleven points
// marked on each of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_geometry.h"
#include "text.h"

namespace {

constexpr double kLeft = 90, kRight = 30, kBottom = 60;  // margins of the plot box
constexpr double kFontSize = 13;

// Where the parts of a picture `width` wide go. The full width is the report's
// picture; a narrower one (a phone's) keeps the text at its size, wraps the
// title and the legend and has fewer ticks, so that shown at its width its
// labels can be read.
struct Layout {
  double width = kSvgWidth;
  double height = 600;
  double titleSize = 18;
  std::vector<std::string> title;  // its lines
  std::vector<double> legendRows;  // the legend's rows' heights (y of their lines)
  double top = 90;                 // the plot box's
  int xTicks = 10, yTicks = 8;
  double boxWidth() const { return width - kLeft - kRight; }
  double boxHeight() const { return height - top - kBottom; }
};

std::string number(double v, int decimals = 2) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The mark of a table point at (x, y): a wide circle on Y, a square on SN and
// a small diamond on SE, hollow, so that where the three coincide all show.
std::string marker(unsigned bit, double x, double y) {
  // The style also closes the element, so each shape below must leave its tag open for it.
  const std::string style = "fill=\"none\" stroke=\"" + std::string(svgCurveStyle(bit).colour) +
                            "\" stroke-width=\"1.5\"/>\n";
  switch (bit) {
    case kCurveY:
      return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"7\" " + style;
    case kCurveSn:
      // A rect is placed by its top left corner, so half its side of 8 is taken off to centre it
      // on the point.
      return "<rect x=\"" + number(x - 4) + "\" y=\"" + number(y - 4) +
             "\" width=\"8\" height=\"8\" " + style;
    default:
      // Starts at the top corner, 3.5 above the point, and goes round by the right, bottom and
      // left corners.
      return "<path d=\"M" + number(x) + " " + number(y - 3.5) +
             " l3.5 3.5 l-3.5 3.5 l-3.5 -3.5 z\" " + style;
  }
}

// Characters, not bytes, of a UTF-8 text.
double characters(const std::string& text) {
  // The minus sign in "|SN − Y|" takes three bytes, so the name has 10 bytes but 8 characters;
  // counting bytes would space the legend unevenly.
  return static_cast<double>(displayWidth(text));
}

}  // namespace

namespace {

constexpr const char* kPointsNote = "точки — строки таблицы";

// The width a legend item takes: a curve's, or the note's (a curve of no name).
double legendWidth(const std::string& name) {
  return 70 + 8 * characters(name);
}

Layout layoutFor(double width, const std::string& title, const std::vector<PlotCurve>& curves) {
  Layout at;
  if (width >= kSvgWidth) {
    at.title = {title};
    at.legendRows = {58};
    return at;
  }
  at.width = std::max(width, kSvgNarrowest);
  at.titleSize = 15;
  at.title = wrapWords(title, static_cast<std::size_t>((at.width - 20) / (at.titleSize * 0.6)));
  double y = at.titleSize + 12 + (static_cast<double>(at.title.size()) - 1) * (at.titleSize + 4);
  // Legend items go on while they fit, then on a row below.
  double x = at.width;
  for (const PlotCurve& c : curves) {
    if (x + legendWidth(c.name) > at.width - kRight) {
      y += at.legendRows.empty() ? 28 : 24;
      at.legendRows.push_back(y);
      x = kLeft;
    }
    x += legendWidth(c.name);
  }
  if (x + 8 * characters(kPointsNote) > at.width - kRight) at.legendRows.push_back(y += 24);
  at.top = y + 32;
  at.height = at.top + 0.8 * (at.width - kLeft - kRight) + kBottom;
  at.xTicks = 5;
  at.yTicks = 6;
  return at;
}

}  // namespace

std::string plotSvg(const PlotData& data, PlotKind kind, double width) {
  const std::vector<PlotCurve> curves = plotCurves(data, kind);
  const Layout at = layoutFor(width, plotTitle(data, kind), curves);
  const PlotAxis axisX = xAxis(data, at.xTicks);
  const PlotAxis axisY = valueAxis(curves, kind, at.yTicks);
  const double kTop = at.top, kBoxWidth = at.boxWidth(), kBoxHeight = at.boxHeight();
  const double kWidth = at.width, kHeight = at.height;
  const auto px = [&](double x) { return kLeft + axisFraction(axisX, x) * kBoxWidth; };
  const auto py = [&](double v) { return kTop + (1 - axisFraction(axisY, v)) * kBoxHeight; };

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(kWidth) + "\" height=\"" + number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) +
      " " + number(kHeight) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"" +
      number(kFontSize, 0) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t i = 0; i < at.title.size(); ++i)
    out += "<text x=\"" + number(kWidth / 2) + "\" y=\"" +
           number(at.titleSize + 12 + static_cast<double>(i) * (at.titleSize + 4), 0) +
           "\" text-anchor=\"middle\" font-size=\"" + number(at.titleSize, 0) + "\">" +
           markupEscaped(at.title[i]) + "</text>\n";

  // Legend: a stretch of each curve with its mark, in a row under the title
  // (in rows, where it does not fit in one).
  double legendX = kLeft;
  std::size_t row = 0;
  const auto place = [&](double itemWidth) {
    if (legendX > kLeft && legendX + itemWidth > kWidth - kRight &&
        row + 1 < at.legendRows.size()) {
      ++row;
      legendX = kLeft;
    }
    return at.legendRows[row];
  };
  for (const PlotCurve& c : curves) {
    const SvgCurveStyle& style = svgCurveStyle(c.bit);
    const double y = place(legendWidth(c.name));
    out += "<line x1=\"" + number(legendX) + "\" y1=\"" + number(y, 0) + "\" x2=\"" +
           number(legendX + 40) + "\" y2=\"" + number(y, 0) + "\" stroke=\"" + style.colour +
           "\" stroke-width=\"2\"" + style.dashes + "/>\n";
    out += marker(c.bit, legendX + 20, y);
    out += "<text x=\"" + number(legendX + 48) + "\" y=\"" + number(y + 4, 0) + "\">" +
           markupEscaped(c.name) + "</text>\n";
    legendX += legendWidth(c.name);
  }
  const double noteY = place(8 * characters(kPointsNote));
  out += "<text x=\"" + number(legendX) + "\" y=\"" + number(noteY + 4, 0) + "\" fill=\"#555\">" +
         kPointsNote + "</text>\n";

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
