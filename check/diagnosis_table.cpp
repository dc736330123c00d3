// What is said of the table as a whole, apart from the search for the
// mistakes in its sums: rows missing or stepped wrong, numbers that are not
// numbers, ties with E that are no mistake, columns printed with too few
// digits to judge, sums that run on over the rows, and another entry's table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "diagnosis.h"

void diagnoseBadNumbers(const std::vector<Judged>& judged, std::vector<Diagnosis>* out) {
  std::string list;
  int count = 0;
  for (const Judged& j : judged) {
    for (int c = 0; c < kColumnCount; ++c) {
      const PrintedNumber& n = j.row->values[c];
      if (j.cells[c].verdict != Verdict::Differs || !unprintable(n)) continue;
      if (++count > 5) continue;
      list += std::string(list.empty() ? "" : "; ") + shortened(n.text, 24) + " (строка " +
              std::to_string(j.line) + ")";
    }
  }
  if (count == 0) return;
  if (count > 5) list += "; …";
  out->push_back(badNumberDiagnosis(list));
}

namespace {

// Why the row x = b is missing: x stepped by adding h overshoots b after ten
// steps (in float or in double) for some entries, so a loop `x <= b` loses it;
// where neither does, the loop simply counted ten rows.
bool lastRowOvershoots(const Context& ctx) {
  const Grids& g = *ctx.grids;
  return g.floatAccumulated.back() > static_cast<double>(ctx.params.b) ||
         g.accumulated.back() > typedValue(ctx.params.b);
}

}  // namespace

void diagnoseRows(Context& ctx, const std::vector<Judged>& judged, std::vector<Diagnosis>* out) {
  const Grids& g = *ctx.grids;
  const double h =
      (g.multiplied.back() - g.multiplied.front()) / static_cast<double>(g.multiplied.size() - 1);
  const bool offStep = stepIsOff(ctx, judged);
  std::vector<int> indices;
  std::vector<double> extra, studentX;
  bool valuesRightAtOwnX = true;
  for (const Judged& j : judged) {
    const double x = j.row->values[kColumnX].value;
    if (unprintable(j.row->values[kColumnX])) continue;
    studentX.push_back(x);
    if (!j.notWorkedOut) {
      for (int c = kColumnSn; c < kColumnCount; ++c)
        if (!ctx.absent[c] && !accepted(j.cells[c].verdict)) valuesRightAtOwnX = false;
    }
    if (j.gridIndex >= 0)
      indices.push_back(j.gridIndex);
    else if (onStep(g, x))
      extra.push_back(x);
  }
  if (offStep) {
    const double studentStep = studentX.size() >= 2 ? (studentX.back() - studentX.front()) /
                                                          static_cast<double>(studentX.size() - 1)
                                                    : 0;
    out->push_back(stepDiagnosis(studentStep, h, static_cast<int>(judged.size()), valuesRightAtOwnX,
                                 ctx.params.rows));
    return;
  }
  std::vector<double> missing;
  for (std::size_t i = 0; i < g.reference.size(); ++i)
    if (std::find(indices.begin(), indices.end(), static_cast<int>(i)) == indices.end())
      missing.push_back(g.reference[i]);
  if (missing.empty() && extra.empty()) return;
  const bool onlyLast = missing.size() == 1 && missing[0] == g.reference.back();
  out->push_back(rowsMissingDiagnosis(missing, extra, onlyLast, onlyLast && lastRowOvershoots(ctx),
                                      static_cast<double>(ctx.params.b), ctx.params.rows));
}

// A correct double program whose SE stops at another term than the float
// table, because a term meets E all but exactly at that x: a tie, no mistake.
void noteTies(Context& ctx, const std::vector<Judged>& judged, CheckReport* report) {
  SeriesRules inDouble;
  inDouble.arithmetic = Arithmetic::Double;
  for (const Judged& j : judged) {
    if (j.gridIndex < 0 || j.cells[kColumnSe].verdict != Verdict::Double) continue;
    const int referenceTerms = ctx.reference.rows[static_cast<std::size_t>(j.gridIndex)].seTerms;
    for (double xd : j.points.xd) {
      const StoppedValue& se = sumsAt(ctx, ctx.k, xd, inDouble).stopped(inDouble);
      NumberStyle style;
      if (se.terms == referenceTerms ||
          !styleOf(ctx, j.row->values[kColumnSe], kColumnSe, &style) ||
          !printsWithin(j.row->values[kColumnSe], style, se.value, se.value))
        continue;
      report->notes.push_back(
          tieNote(j.line, shortened(j.row->values[kColumnX].text, 24), se.terms, referenceTerms));
      break;
    }
  }
}

namespace {

// Whether a column printed in `style` shows fewer digits than the table's six
// decimals: fewer decimals in fixed notation, fewer than six significant digits
// otherwise. A stream's default style, whose trailing zeros are dropped,
// counts as the most significant digits any number of the table shows.
bool fewerDigits(NumberStyle style) {
  return style.kind == NumberStyle::Kind::Exponent ? style.digits + 1 < 6 : style.digits < 6;
}

// X printed so coarsely that the rows cannot be told apart on the grid: two
// x of it print alike. "%.2f" tells pi/10 steps apart as well as 0.16 ones,
// and every row still lines up with its own x.
bool xLosesGrid(const Context& ctx, NumberStyle style) {
  std::vector<std::string> shown;
  for (double x : ctx.grids->reference) {
    std::string text = formatInStyle(x, style);
    if (std::find(shown.begin(), shown.end(), text) != shown.end()) return true;
    shown.push_back(std::move(text));
  }
  return false;
}

}  // namespace

// The columns printed with too few digits to tell the table from a wrong one:
// they are compared at their own precision, and the check cannot pass.
void diagnoseDigits(const Context& ctx, const std::vector<StudentRow>& rows,
                    std::vector<Diagnosis>* out) {
  std::vector<std::pair<int, NumberStyle>> coarse;
  const bool anyVaries = std::any_of(std::begin(ctx.columnVaries), std::end(ctx.columnVaries),
                                     [](bool varies) { return varies; });
  for (int c = kColumnX; c < kColumnCount; ++c) {
    // Every finite number of a column shows the same digits: a column whose
    // numbers differ in them is a stream's, judged in significant digits.
    NumberStyle style;
    const auto finite = std::find_if(rows.begin(), rows.end(), [&](const StudentRow& row) {
      return !unprintable(row.values[c]) && styleOf(ctx, row.values[c], c, &style);
    });
    if (finite == rows.end()) continue;
    // In a table a stream printed (some column varies), a column of numbers
    // that all show the stream's significant digits or fewer is the stream's
    // too: cout prints 11.023156 as "11.0232", four decimals throughout.
    if (anyVaries && std::all_of(rows.begin(), rows.end(), [&](const StudentRow& row) {
          return unprintable(row.values[c]) || row.values[c].significant <= ctx.significant;
        }))
      style = {NumberStyle::Kind::Significant, ctx.significant};
    if (!fewerDigits(style) || (c == kColumnX && !xLosesGrid(ctx, style))) continue;
    coarse.emplace_back(c, style);
  }
  if (!coarse.empty()) out->push_back(tooFewDigitsDiagnosis(coarse));
}

namespace {

// Rows a running sum needs before it is told from a wrong one.
constexpr int kFewestRunningRows = 3;

// Whether every differing value of `column` is the running total of the
// table under `rules`: the value of its row plus those of the rows printed
// before it.
bool runsOn(Context& ctx, const std::vector<Judged>& judged, int column, const SeriesRules& rules) {
  double total = 0;
  int rows = 0, differing = 0;
  const bool inDouble = rules.arithmetic == Arithmetic::Double;
  for (const Judged& j : judged) {
    if (j.gridIndex < 0 || !j.points.valid) return false;
    const PrintedNumber& printed = j.row->values[column];
    NumberStyle style;
    if (unprintable(printed) || !styleOf(ctx, printed, column, &style)) return false;
    const double x = inDouble && !j.points.xd.empty() ? j.points.xd[0] : j.points.xf;
    total += sumsAt(ctx, ctx.k, x, rules).value(column, rules);
    if (!std::isfinite(total)) return false;
    ++rows;
    // The table in float beside a student's double: a few float ulps a row.
    const double slack = printedHalfUnit(printed, style) + 4 * rows * floatUlp(total);
    if (std::fabs(printed.value - total) > slack) return false;
    differing += !accepted(j.cells[column].verdict);
  }
  return rows >= kFewestRunningRows && differing >= 2;
}

// The rules under which `column` runs on, the fewest departures first: the
// table in float or in double, with the sum's index range as it is or
// shifted. False where none does.
bool runningRules(Context& ctx, const std::vector<Judged>& judged, int column, SeriesRules* found) {
  std::vector<SeriesRules> candidates;
  for (int shift = 0; shift <= 2 * kMaxShift; ++shift) {
    for (int first = -kMaxShift; first <= kMaxShift; ++first) {
      for (int last = -kMaxShift; last <= kMaxShift; ++last) {
        if (std::abs(first) + std::abs(last) != shift) continue;
        if (column == kColumnSe && last != 0) continue;
        for (Arithmetic a : {Arithmetic::Float, Arithmetic::Double}) {
          SeriesRules rules;
          rules.arithmetic = a;
          (column == kColumnSn ? rules.snFirst : rules.seFirst) = first;
          if (column == kColumnSn) rules.snLast = last;
          if (runsOn(ctx, judged, column, rules)) {
            *found = rules;
            return true;
          }
        }
      }
    }
  }
  return false;
}

}  // namespace

RunningSums diagnoseRunningSums(Context& ctx, const std::vector<Judged>& judged,
                                std::vector<Diagnosis>* out) {
  RunningSums found;
  bool(&running)[kColumnCount] = found.columns;
  SeriesRules rules[kColumnCount];
  for (int c : {kColumnSn, kColumnSe})
    running[c] = !ctx.absent[c] && runningRules(ctx, judged, c, &rules[c]);
  if (!running[kColumnSn] && !running[kColumnSe]) return found;
  out->push_back(sumsNotResetDiagnosis(running[kColumnSn], running[kColumnSe]));
  // The index ranges the running sums take besides.
  SeriesRules ranges;
  ranges.snFirst = rules[kColumnSn].snFirst;
  ranges.snLast = rules[kColumnSn].snLast;
  ranges.seFirst = rules[kColumnSe].seFirst;
  nameDepartures(ctx.params, ranges, running[kColumnSe], 0, out);
  return found;
}

namespace {

// An output is another entry's where that entry's table explains this share
// of its values, and more of them than its own.
constexpr double kOtherEntryShare = 0.75;

// The student's table read as entry k2's, row by row in order: accepted values.
int scoreAsEntry(Context& ctx, int k2, const std::vector<StudentRow>& rows) {
  const Grids& g = gridsOf(k2);
  int score = 0;
  for (std::size_t i = 0; i < rows.size() && i < g.reference.size(); ++i) {
    const RowPoints points{true, static_cast<float>(g.reference[i]), {g.reference[i]}, {}};
    for (int c = 0; c < kColumnCount; ++c) {
      NumberStyle style;
      if (!styleOf(ctx, rows[i].values[c], c, &style)) continue;
      const Verdict v =
          c == kColumnX ? judgeX(rows[i].values[c], style, g, i)
                        : judgeValue(ctx, k2, rows[i].values[c], style, c, points, SeriesRules{});
      if (accepted(v)) ++score;
    }
  }
  return score;
}

}  // namespace

bool diagnoseOtherEntry(Context& ctx, const std::vector<StudentRow>& rows, int ownScore,
                        std::vector<Diagnosis>* diagnoses) {
  const int columns =
      static_cast<int>(std::count(std::begin(ctx.absent), std::end(ctx.absent), false));
  const int cells = columns * static_cast<int>(std::min<std::size_t>(rows.size(), 11));
  // Another entry is looked for at its catalogue parameters only: at a
  // course's, the variant search (found from the output) says which entry.
  if (ownScore * 2 >= cells || !ctx.catalogueParams) return false;
  int best = -1, bestScore = 0;
  for (int k2 = 0; k2 < kVariantCount; ++k2) {
    if (k2 == ctx.k) continue;
    const int score = scoreAsEntry(ctx, k2, rows);
    if (score > bestScore) best = k2, bestScore = score;
  }
  if (best < 0 || bestScore < kOtherEntryShare * cells || bestScore <= ownScore) return false;
  diagnoses->push_back(
      otherEntryDiagnosis(best, catalogueEntry(best).text, ctx.k, ctx.reference.text));
  return true;
}
