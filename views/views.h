// Inside a series, as text and pictures: every term of one x, the entry's
// curves drawn for a terminal or as SVG, and the table as CSV for a
// spreadsheet. Pure functions of the numbers that return text, so the command
// line and the web page show the same; what the user's terminal can show is
// asked elsewhere (describeStandardOutput in the console) and passed in.
//
// Every number here comes from the value table's own summation
// (evaluation.h), so these views and the table cannot disagree.
#pragma once

#include <string>
#include <vector>

#include "catalogue.h"
#include "evaluation.h"

// ---- Shared pieces ----

// The shortest decimal text that reads back as exactly v ("0.1", "-0.54",
// "1e-06"); "inf", "-inf" or "nan" for those.
std::string shortestFloat(float v);

// ---- Terms: serieslab terms K X ----

// The most terms SE takes here: twice what any entry needs inside its
// interval (10 001), few enough that a series diverging at x ends in moments
// even where each term computes factorials from scratch.
inline constexpr int kTermsCap = kTwiceLongestSe;

struct TermLine {
  int n;
  double term;  // as SE adds it (the float term, or the double one in double mode)
  double sn;    // SN after this term, when hasSn
  double se;    // SE after this term, when hasSe
  bool hasSn;   // n < N
  bool hasSe;   // SE had not ended before this term
  bool endsSe;  // the first term below E in magnitude: SE adds it and ends
};

struct TermsReport {
  int entry;
  TableParams params;
  std::string formula;
  float x;
  int tableRow;   // the row of the table whose x this is, or -1
  bool inDouble;  // computed as a program in double computes it
  bool insideAb;  // a <= x <= b, or one of the table's own x
  std::vector<TermLine> lines;
  double sn, se, y;
  int snTerms, seTerms;
  bool seComplete;  // false when SE reached the cap, or NaN, before a term fell below E
};

// Every term of entry k at x, with SN's and SE's running sums: in float as
// the table sums them, or inDouble as a double program does (each term and
// sum in double, E taken as the decimal the program's author types).
TermsReport computeTerms(int k, float x, bool inDouble, int cap = kTermsCap);
// The same at a course's parameters p.
TermsReport computeTerms(int k, const TableParams& p, float x, bool inDouble, int cap = kTermsCap);

// The report as text: heading, one line per term, a summary ending in the
// table's own row line with the term count ("... Y= 0.671141  terms=8").
// With keepFirst > 0 and more lines than keepFirst + keepLast, only the first
// keepFirst and the last keepLast term lines are shown, with a line that says
// how many were left out; the term that ends SE and the one before it are
// always shown, in place of three head lines where they fall in the gap.
std::string formatTerms(const TermsReport& report, int keepFirst = 0, int keepLast = 0);

// ---- Plot: serieslab plot K ----

enum class PlotKind {
  Values,  // Y, SN and SE
  Errors,  // |SN - Y| and |SE - Y|, on a logarithmic scale
};

struct PlotData {
  int entry;
  TableParams params;
  std::string formula;
  std::vector<ValueRow> points;  // the dense grid, x ascending, the table's points among them
  std::vector<ValueRow> table;   // the table's rows
};

// Entry k's rows at `samples` values of x spread evenly over [a, b], and at
// the table's own x.
PlotData computePlotData(int k, int samples);
// The same for a table computed already (at a course's parameters).
PlotData computePlotData(const ValueTable& table, int samples);

// What the output can show.
struct TextCanvas {
  int columns;          // the whole picture's width
  int rows;             // its height, legend and axes included
  bool colour;          // ANSI colours; else the curves differ by character
  bool unicode;         // UTF-8: box drawing, and braille dots when colour is on too
  bool braille = true;  // the font has braille patterns (a console without font fallback may not)
};

// The samples a picture of this width wants: two per column where braille
// dots halve a cell, one elsewhere, plus a margin.
int plotSamples(const TextCanvas& canvas);

// The smallest canvas like this one that the picture is drawn on: 40
// columns, and the rows its title, legend, axes and five rows of curves take
// there. A wider canvas needs no more rows.
TextCanvas plotSmallestCanvas(const PlotData& data, PlotKind kind, const TextCanvas& canvas);

// The picture for a terminal or a text file, lines ending in '\n', every line
// within the canvas's columns and as many lines as its rows; empty when the
// canvas is smaller than plotSmallestCanvas.
std::string plotText(const PlotData& data, PlotKind kind, const TextCanvas& canvas);

// Points of an SVG's curves across [a, b].
inline constexpr int kSvgSamples = 600;

// The widths of an SVG picture: the report's, and the narrowest one drawn.
inline constexpr double kSvgWidth = 960;
inline constexpr double kSvgNarrowest = 320;

// The same picture as a standalone SVG document, with the table's points
// marked, `width` wide: the report's picture, or a narrower one for a small
// screen, with the text at its size, the title and the legend wrapped and
// fewer ticks.
std::string plotSvg(const PlotData& data, PlotKind kind, double width = kSvgWidth);

// ---- CSV: serieslab table K --csv ----

// The header line "entry,x,SN,SE,Y,terms".
std::string csvHeader();

// One line per row of the table: entry, x, SN, SE, Y in their shortest
// round-trip form, and SE's term count.
std::string csvRows(const ValueTable& table);
