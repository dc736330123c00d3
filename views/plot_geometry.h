// What the terminal picture and the SVG picture share: the curves a plot
// shows, their scales and ticks, and their names and colours.
#pragma once

#include <string>
#include <vector>

#include "views.h"

// Curve bits: a cell of the terminal picture that several curves pass
// through holds the bits of all of them and shows their colours mixed.
inline constexpr unsigned kCurveY = 1;
inline constexpr unsigned kCurveSn = 2;
inline constexpr unsigned kCurveSe = 4;

struct PlotCurve {
  unsigned bit;               // kCurveY, kCurveSn or kCurveSe
  std::string name;           // "Y", "SN", "|SE − Y|"
  std::vector<double> v;      // one value per point of PlotData::points
  std::vector<double> marks;  // one per row of the table
};

// Y, SN and SE, or |SN − Y| and |SE − Y|.
std::vector<PlotCurve> plotCurves(const PlotData& data, PlotKind kind);

// One axis: a linear or decimal-logarithmic scale from low to high and the
// values that get a tick and a label.
struct PlotAxis {
  double low, high;
  bool logarithmic;
  std::vector<double> ticks;
  int decimals;  // of a linear axis's labels
};

PlotAxis xAxis(const PlotData& data, int maxTicks);
// Spans every finite value of the curves, widened to whole ticks. On a
// logarithmic scale: whole decades over the positive values, and one more
// below them for zeros, with a tick at its bottom that reads 0.
PlotAxis valueAxis(const std::vector<PlotCurve>& curves, PlotKind kind, int maxTicks);

// Where v lies on the axis: 0 at low, 1 at high. Zero, which a logarithmic
// axis cannot show (a sum that equals Y exactly), lies at 0.
double axisFraction(const PlotAxis& axis, double v);

std::string tickLabel(const PlotAxis& axis, double tick);

// The picture's title: the formula and what is drawn; in plain ASCII, in
// English, for a terminal whose character set has no Cyrillic letters.
std::string plotTitle(const PlotData& data, PlotKind kind, bool ascii = false);

// How the SVG draws one curve: its colour and its stroke pattern, so that the
// curves part on a grey printout too.
struct SvgCurveStyle {
  const char* colour;  // "#1f5fbf"
  const char* dashes;  // the stroke-dasharray attribute with a blank before it, or ""
};

// The style of kCurveY, kCurveSn or kCurveSe.
const SvgCurveStyle& svgCurveStyle(unsigned bit);
