// The picture for a terminal: curves on a grid of character cells, each cell
// split into 2 x 4 braille dots where the terminal shows UTF-8 and colour, or
// one mark per cell elsewhere; axes with ticks below and to the left.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plot_geometry.h"
#include "text.h"

namespace {

constexpr int kMinColumns = 40;
constexpr int kMinPlotRows = 5;
constexpr const char* kReset = "\x1b[0m";

// Colours that read on a dark background as well as on a light one, in the
// palettes terminals ship: bright blue Y, magenta SN and bright red SE (plain
// blue vanishes on black, green and the other bright colours on white); a
// cell where curves meet in the terminal's own text colour, whatever that is.
const char* cellColour(unsigned curves) {
  switch (curves) {
    case kCurveY:
      return "\x1b[94m";
    case kCurveSn:
      return "\x1b[35m";
    case kCurveSe:
      return "\x1b[91m";
    default:
      return "\x1b[39m";
  }
}

// The mark of a cell in the picture without colour.
char cellMark(unsigned curves) {
  switch (curves) {
    case kCurveY:
      return '*';
    case kCurveSn:
      return '+';
    case kCurveSe:
      return 'o';
    default:
      return '#';
  }
}

// The dot bit of column dx (0-1) and row dy (0-3) within a braille cell.
unsigned brailleDot(int dx, int dy) {
  static const unsigned kDots[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  return kDots[dx][dy];
}

std::string utf8(unsigned codePoint) {
  std::string out;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

int textWidth(const std::string& text) {
  return static_cast<int>(displayWidth(text));
}

struct Cell {
  unsigned curves = 0;  // kCurve bits
  unsigned dots = 0;    // braille dot bits
};

// The plotting area: cells of dotsX by dotsY dots each.
struct Grid {
  int columns, rows, dotsX, dotsY;
  std::vector<Cell> cells;

  int width() const { return columns * dotsX; }
  int height() const { return rows * dotsY; }
  void plot(int x, int y, unsigned curve) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    Cell& cell = cells[(y / dotsY) * columns + x / dotsX];
    cell.curves |= curve;
    if (dotsX == 2) cell.dots |= brailleDot(x % 2, y % 4);
  }
  // A straight run of dots from one point to the next, so steep stretches of
  // a curve stay joined.
  void line(int x0, int y0, int x1, int y1, unsigned curve) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
      plot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
           static_cast<int>(std::lround(y0 + (y1 - y0) * t)), curve);
    }
  }
};

// The legend's entries, laid into lines no wider than width.
std::vector<std::string> legendLines(const std::vector<PlotCurve>& curves, const TextCanvas& canvas,
                                     bool braille, int width) {
  struct Item {
    unsigned curves;
    std::string name;
  };
  std::vector<Item> items;
  unsigned all = 0;
  for (const PlotCurve& c : curves) {
    items.push_back({c.bit, c.name});
    all |= c.bit;
  }
  items.push_back({all, !canvas.unicode ? "several" : braille ? "вместе" : "несколько"});

  std::vector<std::string> lines(1);
  int used = 0;
  for (const Item& item : items) {
    std::string swatch = braille ? utf8(0x28FF) : std::string(1, cellMark(item.curves));
    if (canvas.colour) swatch = cellColour(item.curves) + swatch + kReset;
    const std::string text = swatch + " " + item.name;
    const int w = 2 + textWidth(item.name);
    if (used > 0 && used + 3 + w > width) {
      lines.emplace_back();
      used = 0;
    }
    if (used > 0) {
      lines.back() += "   ";
      used += 3;
    }
    lines.back() += text;
    used += w;
  }
  return lines;
}

// A dash for the ASCII picture where the text writes a minus sign.
std::string plainText(const std::string& text, bool unicode) {
  if (unicode) return text;
  const std::string_view minus = "−";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, minus.size(), minus) == 0) {
      out += '-';
      i += minus.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool usesBraille(const TextCanvas& canvas) {
  return canvas.colour && canvas.unicode && canvas.braille;
}

// What stands around the plotting area: the title and the legend above it,
// laid out for the canvas's width.
struct Frame {
  std::vector<PlotCurve> curves;
  std::vector<std::string> title, legend;
  int width;
  // The rows left for the curves: the canvas less the frame and the x axis's
  // two lines.
  int plotRows(const TextCanvas& canvas) const {
    return canvas.rows - 2 - static_cast<int>(title.size() + legend.size());
  }
};

Frame frameOf(const PlotData& data, PlotKind kind, const TextCanvas& canvas) {
  Frame frame{plotCurves(data, kind), {}, {}, std::max(canvas.columns, kMinColumns)};
  for (PlotCurve& c : frame.curves) c.name = plainText(c.name, canvas.unicode);
  frame.title =
      wrapWords(plotTitle(data, kind, !canvas.unicode), static_cast<std::size_t>(frame.width));
  frame.legend = legendLines(frame.curves, canvas, usesBraille(canvas), frame.width);
  return frame;
}

}  // namespace

int plotSamples(const TextCanvas& canvas) {
  const int dotsX = usesBraille(canvas) ? 2 : 1;
  return std::max(canvas.columns, kMinColumns) * dotsX + 1;
}

TextCanvas plotSmallestCanvas(const PlotData& data, PlotKind kind, const TextCanvas& canvas) {
  TextCanvas smallest = canvas;
  smallest.columns = kMinColumns;
  smallest.rows = 0;
  smallest.rows = kMinPlotRows - frameOf(data, kind, smallest).plotRows(smallest);
  return smallest;
}

std::string plotText(const PlotData& data, PlotKind kind, const TextCanvas& canvas) {
  const bool braille = usesBraille(canvas);
  const Frame frame = frameOf(data, kind, canvas);
  const int plotRows = frame.plotRows(canvas);
  if (canvas.columns < kMinColumns || plotRows < kMinPlotRows) return "";
  const int width = frame.width;
  const std::vector<PlotCurve>& curves = frame.curves;
  const std::vector<std::string>& title = frame.title;
  const std::vector<std::string>& legend = frame.legend;

  const PlotAxis yAxis = valueAxis(curves, kind, std::max(plotRows / 3, 2));
  int labelWidth = 0;
  for (double tick : yAxis.ticks)
    labelWidth = std::max(labelWidth, static_cast<int>(tickLabel(yAxis, tick).size()));
  // The last x label may stand half past the last column.
  const int plotColumns = width - labelWidth - 1 - 3;
  const PlotAxis axisX = xAxis(data, std::max(plotColumns / 10, 2));

  Grid grid{plotColumns, plotRows, braille ? 2 : 1, braille ? 4 : 1, {}};
  grid.cells.resize(static_cast<std::size_t>(plotColumns) * plotRows);
  const auto dotX = [&](double x) {
    return static_cast<int>(std::lround(axisFraction(axisX, x) * (grid.width() - 1)));
  };
  const auto dotY = [&](double v) {
    return static_cast<int>(std::lround((1 - axisFraction(yAxis, v)) * (grid.height() - 1)));
  };
  for (const PlotCurve& c : curves) {
    bool joined = false;
    int lastX = 0, lastY = 0;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      const double v = c.v[i];
      if (!std::isfinite(v)) {
        joined = false;
        continue;
      }
      const int x = dotX(data.points[i].x), y = dotY(v);
      if (joined)
        grid.line(lastX, lastY, x, y, c.bit);
      else
        grid.plot(x, y, c.bit);
      joined = true;
      lastX = x;
      lastY = y;
    }
  }

  // The row of each y tick's label.
  std::vector<std::string> rowLabel(plotRows);
  for (double tick : yAxis.ticks) {
    const int row = dotY(tick) / grid.dotsY;
    if (row >= 0 && row < plotRows) rowLabel[row] = tickLabel(yAxis, tick);
  }

  std::string out;
  for (const std::string& line : title) out += line + "\n";
  for (const std::string& line : legend) out += line + "\n";
  const std::string vertical = canvas.unicode ? "│" : "|";
  const std::string tee = canvas.unicode ? "┤" : "+";
  for (int row = 0; row < plotRows; ++row) {
    const std::string& label = rowLabel[row];
    out += std::string(labelWidth - label.size(), ' ') + label + (label.empty() ? vertical : tee);
    std::string line;
    unsigned colour = 0;
    for (int column = 0; column < plotColumns; ++column) {
      const Cell& cell = grid.cells[static_cast<std::size_t>(row) * plotColumns + column];
      if (canvas.colour && cell.curves != 0 && cell.curves != colour) {
        line += cellColour(cell.curves);
        colour = cell.curves;
      }
      if (cell.curves == 0)
        line += ' ';
      else if (braille)
        line += utf8(0x2800 + cell.dots);
      else
        line += cellMark(cell.curves);
    }
    if (colour != 0) line += kReset;
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }

  // The x axis with its ticks, and their labels centred below them.
  std::string axisLine(labelWidth, ' ');
  axisLine += canvas.unicode ? "└" : "+";
  std::vector<int> tickColumns;
  for (double tick : axisX.ticks)
    tickColumns.push_back(
        static_cast<int>(std::lround(axisFraction(axisX, tick) * (plotColumns - 1))));
  for (int column = 0; column < plotColumns; ++column) {
    const bool tick =
        std::find(tickColumns.begin(), tickColumns.end(), column) != tickColumns.end();
    axisLine += canvas.unicode ? (tick ? "┬" : "─") : (tick ? "+" : "-");
  }
  out += axisLine + "\n";
  std::string labels;
  for (std::size_t i = 0; i < axisX.ticks.size(); ++i) {
    const std::string label = tickLabel(axisX, axisX.ticks[i]);
    const int centre = labelWidth + 1 + tickColumns[i];
    const int start = std::max(centre - static_cast<int>(label.size()) / 2, 0);
    // A label that would run into the one before it, or off the edge, is left out.
    if (start < static_cast<int>(labels.size()) + (labels.empty() ? 0 : 1)) continue;
    if (start + static_cast<int>(label.size()) > width) break;
    labels += std::string(start - labels.size(), ' ') + label;
  }
  out += labels + "\n";
  return out;
}
