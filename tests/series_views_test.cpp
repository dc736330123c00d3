// Terms, plots and CSV as the views return them, without the command line.
// The pictures are read back the way a person reads them: by their tick
// labels, and the table's points must lie on their curves.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "series_rules.h"
#include "evaluation.h"
#include "text.h"
#include "views.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A line of the picture as one glyph per character cell.
std::vector<std::string> glyphs(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
      cells.back() += line[i];
    else
      cells.emplace_back(1, line[i]);
  }
  return cells;
}

// The picture without colour, read back: where each x and each value lies.
struct ReadPicture {
  std::vector<std::vector<std::string>> rows;  // the plot's rows, as glyphs
  int plotColumn = 0;                          // the glyph index of the first plot column
  double row0 = 0, rowSlope = 0;               // value at row 0, value per row
  double column0 = 0, columnSlope = 0;         // x at the first plot column, x per column

  std::string at(int row, int column) const {
    const auto& r = rows.at(row);
    const std::size_t i = static_cast<std::size_t>(plotColumn + column);
    return i < r.size() ? r[i] : " ";
  }
  int rowOf(double value) const { return static_cast<int>(std::lround((value - row0) / rowSlope)); }
  int columnOf(double x) const {
    return static_cast<int>(std::lround((x - column0) / columnSlope));
  }
  // Whether one of marks lies within a cell of (row, column).
  bool near(int row, int column, const std::string& marks) const {
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = column - 1; c <= column + 1; ++c)
        if (r >= 0 && r < static_cast<int>(rows.size()) &&
            marks.find(at(r, c)) != std::string::npos)
          return true;
    return false;
  }
};

ReadPicture readPicture(const std::string& text) {
  ReadPicture p;
  const std::vector<std::string> all = lines(text);
  std::vector<std::pair<int, double>> yTicks;
  std::size_t axis = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<std::string> g = glyphs(all[i]);
    std::size_t bar = 0;
    while (bar < g.size() && g[bar] != "│" && g[bar] != "┤" && g[bar] != "└") ++bar;
    if (bar == g.size()) continue;
    if (g[bar] == "└") {
      axis = i;
      break;
    }
    p.plotColumn = static_cast<int>(bar) + 1;
    if (g[bar] == "┤")
      yTicks.emplace_back(static_cast<int>(p.rows.size()), std::stod(all[i].substr(0, bar)));
    p.rows.push_back(g);
  }
  EXPECT_GE(yTicks.size(), 2u);
  EXPECT_GT(axis, 0u);
  if (yTicks.size() < 2 || axis == 0 || axis + 1 >= all.size()) return p;
  p.rowSlope =
      (yTicks.back().second - yTicks.front().second) / (yTicks.back().first - yTicks.front().first);
  p.row0 = yTicks.front().second - p.rowSlope * yTicks.front().first;

  // x ticks: each label centred under its '┬'.
  const std::vector<std::string> axisGlyphs = glyphs(all[axis]);
  const std::string& labels = all[axis + 1];
  std::vector<std::pair<int, double>> xTicks;
  for (std::size_t start = labels.find_first_not_of(' '); start != std::string::npos;) {
    const std::size_t end = std::min(labels.find(' ', start), labels.size());
    const int centre = static_cast<int>(start + end - 1) / 2;
    for (int c = centre - 1; c <= centre + 1; ++c)
      if (c >= 0 && c < static_cast<int>(axisGlyphs.size()) && axisGlyphs[c] == "┬") {
        xTicks.emplace_back(c - p.plotColumn, std::stod(labels.substr(start, end - start)));
        break;
      }
    start = labels.find_first_not_of(' ', end);
  }
  EXPECT_GE(xTicks.size(), 2u);
  if (xTicks.size() < 2) return p;
  p.columnSlope =
      (xTicks.back().second - xTicks.front().second) / (xTicks.back().first - xTicks.front().first);
  p.column0 = xTicks.front().second - p.columnSlope * xTicks.front().first;
  return p;
}

TEST(Plot, TheTablesPointsLieOnTheirCurves) {
  for (int k : {3, 0, 27, 52}) {
    for (const TextCanvas canvas :
         {TextCanvas{80, 39, false, true}, TextCanvas{200, 49, false, true}}) {
      const PlotData data = computePlotData(k, plotSamples(canvas));
      const ReadPicture picture = readPicture(plotText(data, PlotKind::Values, canvas));
      ASSERT_FALSE(picture.rows.empty());
      for (const ValueRow& row : data.table) {
        const int column = picture.columnOf(row.x);
        SCOPED_TRACE("entry " + std::to_string(k) + ", " + std::to_string(canvas.columns) +
                     " columns, x = " + std::to_string(row.x));
        EXPECT_TRUE(picture.near(picture.rowOf(row.y), column, "*#"));
        EXPECT_TRUE(picture.near(picture.rowOf(row.sn), column, "+#"));
        EXPECT_TRUE(picture.near(picture.rowOf(row.se), column, "o#"));
      }
    }
  }
}

// Counts the character cells of a line: escape sequences take none.
int cellsOf(const std::string& line) {
  int cells = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      i = line.find('m', i);
      continue;
    }
    cells += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  }
  return cells;
}

TEST(Plot, FitsTheCanvasInEachMode) {
  const PlotData data = computePlotData(45, 402);
  for (const TextCanvas canvas :
       {TextCanvas{80, 23, true, true}, TextCanvas{200, 49, true, true},
        TextCanvas{40, 23, true, true}, TextCanvas{60, 30, false, true},
        TextCanvas{60, 30, true, false}, TextCanvas{60, 30, true, true, false}}) {
    for (PlotKind kind : {PlotKind::Values, PlotKind::Errors}) {
      const std::string text = plotText(data, kind, canvas);
      const std::vector<std::string> all = lines(text);
      SCOPED_TRACE(std::to_string(canvas.columns) + " x " + std::to_string(canvas.rows) +
                   (canvas.colour ? " colour" : "") + (canvas.unicode ? " unicode" : "") +
                   (canvas.braille ? " braille" : ""));
      EXPECT_EQ(static_cast<int>(all.size()), canvas.rows);
      for (const std::string& line : all) EXPECT_LE(cellsOf(line), canvas.columns) << line;

      const bool braille = text.find("\xE2\xA3\xBF") != std::string::npos;  // U+28FF, the legend's
      EXPECT_EQ(braille, canvas.colour && canvas.unicode && canvas.braille);
      EXPECT_EQ(text.find('\x1b') != std::string::npos, canvas.colour);
      if (!canvas.unicode) {
        for (char ch : text) EXPECT_EQ(ch & 0x80, 0);
      }
      // Only the curves' colours (which read on dark and light terminals, as
      // the terminal test shows), the terminal's own text colour and the
      // reset; every colour turned off on the line that turned it on.
      for (const std::string& line : all) {
        std::size_t last = std::string::npos;
        for (std::size_t at = line.find("\x1b["); at != std::string::npos;
             at = line.find("\x1b[", at + 1)) {
          const std::string code = line.substr(at + 2, line.find('m', at) - at - 2);
          EXPECT_TRUE(code == "94" || code == "35" || code == "91" || code == "39" || code == "0")
              << code;
          if (code != "0") last = at;
        }
        if (last != std::string::npos) {
          EXPECT_GT(line.rfind("\x1b[0m"), last) << line;
        }
      }
    }
  }
}

// A canvas too small for the title, the legend, the axes and a few rows of
// curves gets no picture, and the smallest canvas says what would do.
TEST(Plot, RefusesACanvasTooSmall) {
  const PlotData data = computePlotData(3, 200);
  for (PlotKind kind : {PlotKind::Values, PlotKind::Errors}) {
    for (const TextCanvas canvas : {TextCanvas{30, 9, true, true}, TextCanvas{39, 60, true, true},
                                    TextCanvas{80, 8, false, true}}) {
      SCOPED_TRACE(std::to_string(canvas.columns) + " x " + std::to_string(canvas.rows));
      EXPECT_EQ(plotText(data, kind, canvas), "");
      const TextCanvas smallest = plotSmallestCanvas(data, kind, canvas);
      EXPECT_EQ(smallest.columns, 40);
      EXPECT_EQ(static_cast<int>(lines(plotText(data, kind, smallest)).size()), smallest.rows);
      TextCanvas shorter = smallest;
      --shorter.rows;
      EXPECT_EQ(plotText(data, kind, shorter), "");
    }
  }
}

TEST(Plot, ErrorsUseDecadesAndGiveZeroItsOwn) {
  // Entry 26's first row is x = 0, where SN, SE and Y are all exactly 0.
  const PlotData data = computePlotData(26, 81);
  const std::vector<std::string> all =
      lines(plotText(data, PlotKind::Errors, TextCanvas{80, 30, false, true}));
  std::vector<std::string> labels;
  for (const std::string& line : all) {
    const std::size_t tick = line.find("┤");
    if (tick != std::string::npos)
      labels.push_back(
          line.substr(line.find_first_not_of(' '), tick - line.find_first_not_of(' ')));
  }
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.back(), "0");
  for (std::size_t i = 0; i + 2 < labels.size(); ++i) {
    const double ratio = std::stod(labels[i]) / std::stod(labels[i + 1]);
    EXPECT_NEAR(std::log10(ratio), std::round(std::log10(ratio)), 1e-9) << labels[i];
    EXPECT_GE(ratio, 10);
  }
}

// A narrow SVG (a phone's) keeps its text inside the picture and above the
// plot box: the title and the legend wrap, the ticks are fewer; the report's
// width keeps the title on one line. Estimated widths: 0.6 of the font size a
// character, each text from where its anchor puts it.
TEST(Plot, NarrowSvgKeepsItsTextInside) {
  for (const auto& [entry, width] :
       {std::pair{52, 340.0}, std::pair{3, 320.0}, std::pair{52, 960.0}}) {
    SCOPED_TRACE("entry " + std::to_string(entry) + " at " + std::to_string(width));
    const std::string svg = plotSvg(computePlotData(entry, 101), PlotKind::Values, width);
    char size[64];
    std::snprintf(size, sizeof size, "width=\"%.2f\"", width);
    EXPECT_NE(svg.find(size), std::string::npos);
    double boxTop = 0;
    const std::size_t box = svg.find("<rect x=", svg.find("<g stroke=\"black\""));
    ASSERT_NE(box, std::string::npos);
    std::sscanf(svg.c_str() + box, "<rect x=\"%*f\" y=\"%lf\"", &boxTop);
    int titles = 0, xTicks = 0;
    for (const std::string& line : lines(svg)) {
      if (line.rfind("<text ", 0) != 0) continue;
      double x = 0, y = 0, font = 13;
      std::sscanf(line.c_str(), "<text x=\"%lf\" y=\"%lf\"", &x, &y);
      const std::size_t sized = line.find("font-size=\"");
      if (sized != std::string::npos) font = std::stod(line.substr(sized + 11));
      const std::size_t from = line.find('>') + 1;
      const double chars =
          static_cast<double>(displayWidth(line.substr(from, line.find("</text>") - from)));
      const double span = chars * font * 0.6;
      const double left = line.find("\"middle\"") != std::string::npos ? x - span / 2
                          : line.find("\"end\"") != std::string::npos  ? x - span
                                                                       : x;
      EXPECT_GE(left, 0) << line;
      EXPECT_LE(left + span, width) << line;
      if (font == 18 || font == 15) {
        ++titles;
        EXPECT_LT(y, boxTop) << line;
      }
      if (line.find("\"middle\">") != std::string::npos && font == 13) ++xTicks;
    }
    EXPECT_GE(titles, 1);
    EXPECT_LE(xTicks, width < kSvgWidth ? 6 : 12);
  }
}

TEST(Terms, ShortenedListKeepsHeadAndTail) {
  // Entry 0's third row takes 5410 terms.
  const TermsReport report = computeTerms(0, entryValueTable(0).rows.at(2).x, false);
  ASSERT_EQ(report.seTerms, 5410);
  const std::vector<std::string> all = lines(formatTerms(report));
  const std::vector<std::string> shown = lines(formatTerms(report, 20, 10));
  EXPECT_EQ(all.size(), shown.size() + 5410 - 31);
  const std::size_t first = 4;  // heading, parameters, blank, column names
  EXPECT_EQ(shown[first].substr(0, 7), "      1");
  EXPECT_EQ(shown[first + 19].substr(0, 7), "     20");
  EXPECT_NE(shown[first + 20].find("пропущено строк: 5380 "), std::string::npos);
  EXPECT_EQ(shown[first + 21], all[all.size() - 3 - 10]);
  EXPECT_EQ(shown.back(), all.back());
  EXPECT_NE(shown[first + 30].find("<- |член| < E"), std::string::npos);  // n = 5410 ends SE
}

TEST(Terms, ShortenedListKeepsTheTermThatEndsSe) {
  // Entry 3 at row 0: SE ends at n = 7, SN runs to n = 34; four head lines
  // leave the end of SE in the gap.
  const TermsReport report = computeTerms(3, entryValueTable(3).rows.at(0).x, false);
  ASSERT_EQ(report.seTerms, 8);
  ASSERT_EQ(report.lines.size(), 35u);
  const std::vector<std::string> all = lines(formatTerms(report));
  const std::vector<std::string> shown = lines(formatTerms(report, 6, 4));
  // As many lines as the head of six and tail of four with one gap line.
  EXPECT_EQ(shown.size(), all.size() - 35 + 6 + 4 + 1);
  const std::size_t first = 4;
  EXPECT_EQ(shown[first + 2], all[first + 2]);  // three head lines give way
  EXPECT_NE(shown[first + 3].find("пропущено строк: 3 "), std::string::npos) << shown[first + 3];
  EXPECT_EQ(shown[first + 4], all[first + 6]);  // n = 6, the term before the end
  EXPECT_EQ(shown[first + 5], all[first + 7]);  // n = 7, the end of SE
  EXPECT_NE(shown[first + 5].find("<- |член| < E"), std::string::npos);
  EXPECT_NE(shown[first + 6].find("пропущено строк: 23 "), std::string::npos) << shown[first + 6];
  EXPECT_EQ(shown.back(), all.back());
}

TEST(Terms, OutsideTheIntervalNotedAndCapped) {
  // 1/(1-x) at x = 1.5: every term larger than the last, the sum infinite.
  const TermsReport growing = computeTerms(2, 1.5f, false, 500);
  EXPECT_FALSE(growing.insideAb);
  EXPECT_FALSE(growing.seComplete);
  EXPECT_EQ(growing.seTerms, 500);
  EXPECT_EQ(growing.lines.size(), 500u);
  const std::string text = formatTerms(growing);
  EXPECT_NE(text.find("x вне отрезка [-0.9, 0.9]"), std::string::npos);
  EXPECT_NE(text.find("SE не кончилась и за 500 членов"), std::string::npos);

  // atan(x/sqrt(1-x*x)) at x = 5: the terms overflow to inf / inf and the sum turns NaN,
  // long before the cap; in double as in float.
  for (bool inDouble : {false, true}) {
    const TermsReport nan = computeTerms(38, 5.0f, inDouble);
    EXPECT_FALSE(nan.seComplete);
    EXPECT_LT(nan.seTerms, 2000);
    EXPECT_TRUE(std::isnan(nan.se));
    EXPECT_NE(formatTerms(nan).find("SE стала NaN на члене n = " + std::to_string(nan.seTerms - 1)),
              std::string::npos);
  }

  // Just past b the series still converges: a note, and an ordinary end.
  const TermsReport past = computeTerms(3, 0.95f, false);
  EXPECT_FALSE(past.insideAb);
  EXPECT_TRUE(past.seComplete);
  EXPECT_EQ(past.tableRow, -1);
  EXPECT_TRUE(past.lines.at(past.seTerms - 1).endsSe);
  EXPECT_NE(formatTerms(past).find("x вне отрезка"), std::string::npos);

  const TermsReport inside = computeTerms(3, 0.1f, false);
  EXPECT_TRUE(inside.insideAb);
  EXPECT_EQ(formatTerms(inside).find("x вне отрезка"), std::string::npos);
}

// --double sums what the check accepts as a double program's table.
TEST(Terms, DoubleAgreesWithTheChecksDoubleTable) {
  SeriesRules inDouble;
  inDouble.arithmetic = Arithmetic::Double;
  for (int k = 0; k < kVariantCount; ++k) {
    const std::vector<ValueRow> rows = entryValueTable(k).rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const ValueRow& row = rows[i];
      const TermsReport r = computeTerms(k, row.x, true);
      const RuleValues v = computeRuleRow(k, row.x, inDouble);
      SCOPED_TRACE("entry " + std::to_string(k) + ", x = " + std::to_string(row.x));
      // Every x of the table is known as its row, and none is outside [a, b],
      // though the last may pass b by a rounding (entry 49: 9.100001).
      EXPECT_EQ(r.tableRow, static_cast<int>(i));
      EXPECT_TRUE(r.insideAb);
      ASSERT_TRUE(v.finished);
      EXPECT_EQ(r.sn, v.sn);
      EXPECT_EQ(r.se, v.se);
      EXPECT_EQ(r.y, v.y);
      EXPECT_EQ(r.seTerms, v.seTerms);
    }
  }
}

TEST(Csv, ShortestFloatText) {
  struct Case {
    float v;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c :
       {Case{0.1f, "0.1"}, Case{-0.54f, "-0.54"}, Case{0.0f, "0"}, Case{-0.0f, "-0"},
        Case{1e-6f, "1e-06"}, Case{3.1415927f, "3.1415927"}, Case{1e20f, "1e+20"}, Case{inf, "inf"},
        Case{-inf, "-inf"}, Case{std::numeric_limits<float>::quiet_NaN(), "nan"}}) {
    EXPECT_EQ(shortestFloat(c.v), c.text);
  }
  // The same text as the standard library's shortest form, over floats of
  // every magnitude and every length of digits.
  const auto expectStandard = [](float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    ASSERT_EQ(shortestFloat(v), std::string(text, result.ptr)) << v;
  };
  std::mt19937 random(3);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t b = bits(random);
    float v;
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) expectStandard(v);
  }
  for (int i = -100000; i <= 100000; i += 7) {
    expectStandard(static_cast<float>(i) / 1000);
    expectStandard(static_cast<float>(i) * 1000);
  }
}

}  // namespace
