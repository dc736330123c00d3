// Lining the student's rows up with the reference rows by X, judging every
// value of every row under the correct program's rules, and laying the rows
// out for the report.
#include <algorithm>
#include <cmath>
#include <utility>

#include "judging.h"

namespace {

constexpr int kMaxStreamDigits = 17;  // a stream never needs more for a double
// Rows off the grid worked out at their own x. Where SE never stops, one x
// costs a sum of kMaxRuleTerms terms per rule, so a table of hundreds of
// such rows would take minutes; twice the table's rows are enough to say
// whether the student's values are right for the student's x.
constexpr int kMaxOffGridRows = 22;
// A printed X stands for every x that prints so; its values are accepted across
// that interval only while it is narrow next to the table's range (an X printed
// as "2" says little about the x the student had).
constexpr double kMaxXIntervalShare = 1e-4;

CellCheck judgeCell(Context& ctx, const StudentRow& row, int column, const RowPoints& points,
                    double reference) {
  CellCheck cell;
  const PrintedNumber& s = row.values[column];
  cell.student = s.text;
  if (ctx.absent[column]) {  // not printed: nothing to judge
    cell.verdict = Verdict::Missing;
    cell.reference = tableText(reference);
    return cell;
  }
  NumberStyle style;
  if (!styleOf(ctx, s, column, &style)) {
    cell.verdict = Verdict::Differs;
    cell.reference = tableText(reference);
    return cell;
  }
  cell.reference = formatInStyle(reference, style);
  cell.verdict = judgeValue(ctx, ctx.k, s, style, column, points, SeriesRules{});
  return cell;
}

// Lets the row's values be right anywhere in the interval of x that print as
// its X, where that interval is narrow enough to say something.
void spanPrintedX(Context& ctx, const StudentRow& row, RowPoints* points) {
  const PrintedNumber& printed = row.values[kColumnX];
  NumberStyle style;
  if (!styleOf(ctx, printed, kColumnX, &style)) return;
  const Grids& g = *ctx.grids;
  const double x = printed.value, half = printedHalfUnit(printed, style);
  if (half > kMaxXIntervalShare * std::fabs(g.multiplied.back() - g.multiplied.front())) return;
  points->xLow = static_cast<float>(x - half);
  points->xHigh = static_cast<float>(x + half);
}

// Where X was printed too coarsely to span (the row's interval of x left
// empty), which x the student had is not known closely enough to judge a
// value that differs at the printed X: SE may stop at another term within
// the interval, and a mistake named from such values would be a guess. The
// rows that can be checked say what is wrong.
void markUncheckable(Context& ctx, Judged* j) {
  if (!j->points.valid || j->points.xLow != j->points.xHigh) return;
  NumberStyle style;
  if (unprintable(j->row->values[kColumnX]) ||
      !styleOf(ctx, j->row->values[kColumnX], kColumnX, &style))
    return;
  for (int c = kColumnSn; c < kColumnCount; ++c) {
    if (j->cells[c].verdict == Verdict::Differs && !unprintable(j->row->values[c]))
      j->cells[c].verdict = Verdict::Uncheckable;
  }
}

Judged judgeRow(Context& ctx, const StudentRow& row, std::vector<bool>* used) {
  const Grids& g = *ctx.grids;
  Judged judged{row.line, -1, {}, {}, &row};
  NumberStyle xStyle;
  const bool comparable = styleOf(ctx, row.values[kColumnX], kColumnX, &xStyle);
  Verdict xVerdict = Verdict::Differs;
  for (std::size_t j = 0; comparable && j < g.reference.size(); ++j) {
    if ((*used)[j]) continue;
    xVerdict = judgeX(row.values[kColumnX], xStyle, g, j);
    if (xVerdict != Verdict::Differs) {
      judged.gridIndex = static_cast<int>(j);
      (*used)[j] = true;
      break;
    }
  }
  judged.cells[kColumnX].student = row.values[kColumnX].text;
  if (judged.gridIndex >= 0) {
    judged.points = gridPoints(g, static_cast<std::size_t>(judged.gridIndex));
    judged.cells[kColumnX].verdict = xVerdict;
    judged.cells[kColumnX].reference = formatInStyle(g.reference[judged.gridIndex], xStyle);
  } else {
    const double x = row.values[kColumnX].value;
    judged.notWorkedOut = ctx.offGridRows == kMaxOffGridRows;
    judged.points.valid = !judged.notWorkedOut && std::isfinite(x) && std::fabs(x) <= 3.4e38;
    judged.points.xf = judged.points.xLow = judged.points.xHigh = static_cast<float>(x);
    judged.points.xd = {x};
    if (judged.points.valid) {
      spanPrintedX(ctx, row, &judged.points);
      ++ctx.offGridRows;
    }
    judged.cells[kColumnX].verdict = Verdict::Differs;
  }
  if (!judged.points.valid) {
    for (int c = kColumnSn; c < kColumnCount; ++c) {
      judged.cells[c].student = row.values[c].text;
      judged.cells[c].verdict = ctx.absent[c] ? Verdict::Missing : Verdict::Differs;
    }
    return judged;
  }
  const PointSums& at = sumsAt(ctx, ctx.k, judged.points.xf, SeriesRules{});
  for (int c = kColumnSn; c < kColumnCount; ++c)
    judged.cells[c] = judgeCell(ctx, row, c, judged.points, at.value(c, SeriesRules{}));
  if (judged.gridIndex < 0) markUncheckable(ctx, &judged);
  return judged;
}

}  // namespace

// How the student printed each column: the same number of decimals throughout
// (printf), or a varying number (a C++ stream, which drops trailing zeros). A
// column of whole numbers in a table that a stream printed is the stream's
// too: cout prints 1.0 as "1", which stands for 1.00000, not for "%.0f".
void findStyles(Context& ctx, const std::vector<StudentRow>& rows) {
  int significant = 1;
  bool wholeNumbers[kColumnCount] = {};
  bool anyVaries = false;
  for (int c = 0; c < kColumnCount; ++c) {
    bool first = true;
    bool exponentForm = false;
    int decimals = 0;
    wholeNumbers[c] = true;
    for (const StudentRow& row : rows) {
      const PrintedNumber& n = row.values[c];
      if (n.kind != PrintedNumber::Kind::Finite) continue;
      if (n.significant <= kMaxStreamDigits) significant = std::max(significant, n.significant);
      if (!first && (n.exponentForm != exponentForm || n.decimals != decimals))
        ctx.columnVaries[c] = true;
      wholeNumbers[c] = wholeNumbers[c] && n.integer;
      first = false;
      exponentForm = n.exponentForm;
      decimals = n.decimals;
    }
    anyVaries = anyVaries || ctx.columnVaries[c];
  }
  for (int c = 0; c < kColumnCount; ++c) {
    if (anyVaries && wholeNumbers[c]) ctx.columnVaries[c] = true;
  }
  ctx.significant = significant;
}

// How many of four numbers read as a row match some reference row.
int fitReference(const PrintedNumber (&values)[kColumnCount], const ValueTable& table) {
  int best = 0;
  for (const ValueRow& row : table.rows) {
    const double reference[kColumnCount] = {row.x, row.sn, row.se, row.y};
    int score = 0;
    for (int c = 0; c < kColumnCount; ++c) {
      const PrintedNumber& n = values[c];
      if (n.kind == PrintedNumber::Kind::Finite && n.decimals > kMaxComparedDigits) continue;
      const NumberStyle style{
          n.exponentForm ? NumberStyle::Kind::Exponent : NumberStyle::Kind::Fixed, n.decimals};
      if (judgeFloat(n, style, reference[c]) != Verdict::Differs) ++score;
    }
    best = std::max(best, score);
  }
  return best;
}

StudentTable chooseReading(StudentReading reading, const ValueTable* reference) {
  const auto fit = [reference](const StudentRow& row) {
    return reference ? fitReference(row.values, *reference) : 0;
  };
  StudentTable table;
  table.noRowsReason = std::move(reading.noRowsReason);
  if (reading.tables.empty()) return table;
  // The table of three that fits best, the first on a tie.
  ReadTable* best = &reading.tables.front();
  if (reference && reading.tables.size() > 1) {
    int bestScore = -1;
    for (ReadTable& candidate : reading.tables) {
      int score = 0;
      for (const ReadRow& r : candidate.rows) score += fit(r.row);
      if (score > bestScore) best = &candidate, bestScore = score;
    }
  }
  table.rows.reserve(best->rows.size());
  for (ReadRow& r : best->rows) {
    // The four that fit best; on a tie, the first that leaves only integers out.
    StudentRow* chosen = &r.row;
    if (reference && !r.ways.empty()) {
      int bestScore = -1;
      bool bestIntegers = false;
      for (std::size_t i = 0; i < r.ways.size(); ++i) {
        const int score = fit(r.ways[i]);
        const bool integers = r.leavesIntegers[i];
        if (score > bestScore || (score == bestScore && integers && !bestIntegers))
          chosen = &r.ways[i], bestScore = score, bestIntegers = integers;
      }
    }
    table.rows.push_back(std::move(*chosen));
  }
  std::copy(std::begin(best->absent), std::end(best->absent), std::begin(table.absent));
  table.cut = best->cut;
  // Rows out of rhythm at either end are left aside unless they fit.
  const auto aside = [&](std::size_t at) {
    return outOfRhythm(table.rows, at) && fit(table.rows[at]) <= 1;
  };
  std::size_t front = 0;
  while (!table.rows.empty() && aside(0)) {
    table.leftAside.insert(table.leftAside.begin() + static_cast<std::ptrdiff_t>(front++),
                           table.rows.front());
    table.rows.erase(table.rows.begin());
  }
  while (!table.rows.empty() && aside(table.rows.size() - 1)) {
    table.leftAside.insert(table.leftAside.begin() + static_cast<std::ptrdiff_t>(front),
                           table.rows.back());
    table.rows.pop_back();
  }
  if (!table.rows.empty()) table.noRowsReason.clear();
  return table;
}

std::vector<Judged> alignRows(Context& ctx, const std::vector<StudentRow>& rows) {
  std::vector<bool> used(ctx.reference.rows.size(), false);
  std::vector<Judged> judged;
  judged.reserve(rows.size());
  for (const StudentRow& row : rows) judged.push_back(judgeRow(ctx, row, &used));
  // With a wrong step, a row whose X prints like a grid x was still worked out
  // at the student's own x, which only prints so.
  if (stepIsOff(ctx, judged)) {
    for (Judged& j : judged) {
      if (j.gridIndex < 0) continue;
      spanPrintedX(ctx, *j.row, &j.points);
      for (int c = kColumnSn; c < kColumnCount; ++c) {
        NumberStyle style;
        if (!accepted(j.cells[c].verdict) && styleOf(ctx, j.row->values[c], c, &style))
          j.cells[c].verdict =
              judgeValue(ctx, ctx.k, j.row->values[c], style, c, j.points, SeriesRules{});
      }
      // A loop starts at a and most end at b, whatever the step: values there
      // can be checked.
      const bool end = j.gridIndex == 0 || j.gridIndex + 1 == static_cast<int>(used.size());
      if (!end) markUncheckable(ctx, &j);
    }
  }
  return judged;
}

// Whether x lies a whole number of steps (b-a)/(rows-1) from a.
bool onStep(const Grids& g, double x) {
  const double h =
      (g.multiplied.back() - g.multiplied.front()) / static_cast<double>(g.multiplied.size() - 1);
  const double steps = (x - g.multiplied.front()) / h;
  return std::isfinite(steps) && std::fabs(steps - std::round(steps)) < 0.01;
}

bool stepIsOff(Context& ctx, const std::vector<Judged>& judged) {
  const Grids& g = *ctx.grids;
  std::vector<int> indices;
  for (const Judged& j : judged) {
    if (unprintable(j.row->values[kColumnX])) continue;  // told apart as a bad number
    if (j.gridIndex >= 0)
      indices.push_back(j.gridIndex);
    else if (!onStep(g, j.row->values[kColumnX].value))
      return true;
  }
  if (indices.size() < 2) return false;
  const int d = indices[1] - indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i)
    if (indices[i] - indices[i - 1] != d) return false;
  return std::abs(d) > 1;
}

void reportRows(Context& ctx, const std::vector<Judged>& judged, CheckReport* report) {
  const Grids& g = *ctx.grids;
  std::vector<bool> used(g.reference.size(), false);
  for (const Judged& j : judged)
    if (j.gridIndex >= 0) used[static_cast<std::size_t>(j.gridIndex)] = true;
  // A table printed from b down to a is laid out in its own order.
  const bool rising = !report->descending;
  std::size_t nextMissing = 0;
  const auto referenceIndex = [&](std::size_t i) { return rising ? i : used.size() - 1 - i; };
  const auto emitMissingBefore = [&](std::size_t limit) {
    for (; nextMissing < limit; ++nextMissing) {
      const std::size_t r = referenceIndex(nextMissing);
      if (used[r]) continue;
      RowCheck missing{RowStatus::Missing, 0, tableText(g.reference[r]), {}};
      const ValueRow& row = ctx.reference.rows[r];
      const double values[kColumnCount] = {row.x, row.sn, row.se, row.y};
      for (int c = 0; c < kColumnCount; ++c) missing.cells[c].reference = tableText(values[c]);
      missing.index = static_cast<int>(r);
      report->rows.push_back(missing);
    }
  };
  for (const Judged& j : judged) {
    std::size_t before = 0;
    if (j.gridIndex >= 0) {
      before = rising ? static_cast<std::size_t>(j.gridIndex)
                      : used.size() - 1 - static_cast<std::size_t>(j.gridIndex);
    } else {  // an extra row goes after the reference rows it passed
      const double x = j.row->values[kColumnX].value;
      const bool up = (g.reference.back() >= g.reference.front()) == rising;
      while (before < g.reference.size() && (up ? g.reference[referenceIndex(before)] < x
                                                : g.reference[referenceIndex(before)] > x))
        ++before;
    }
    emitMissingBefore(before);
    RowCheck row{RowStatus::Extra, j.line, j.row->values[kColumnX].text, {}};
    std::copy(std::begin(j.cells), std::end(j.cells), std::begin(row.cells));
    row.index = j.gridIndex;
    if (j.gridIndex >= 0) {
      // A column the table does not print is said once, not in every row.
      bool all = true;
      for (int c = 0; c < kColumnCount; ++c)
        all = all && (ctx.absent[c] || accepted(j.cells[c].verdict));
      row.status = all ? RowStatus::Matched : RowStatus::Differs;
      if (all) ++report->matchedRows;
    }
    report->rows.push_back(row);
  }
  emitMissingBefore(used.size());
}
