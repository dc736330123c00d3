// The check itself: reads the student's rows, lines them up with the reference
// rows and judges every value (alignment.cpp, judge.cpp), then names the
// mistakes that explain what differs (diagnosis_search.cpp, diagnosis_messages.cpp).
#include <algorithm>
#include <iterator>

#include "diagnosis.h"
#include "judging.h"

// Takes a student's raw output through one fixed sequence: build the reference, decode the bytes,
// read the rows, align and judge them, then diagnose. A single Context carries the reference and
// the absent columns from step to step, so both are in place before any value is judged. Output
// that is empty, binary or without data rows leaves early with *problem set and a report that
// describes only the reference. A finished report is reduced to one outcome from its diagnoses,
// its rows and its count of matched rows.
const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Match:
      return "match";
    case Verdict::Near:
      return "near";
    case Verdict::Double:
      return "double";
    case Verdict::Differs:
      return "differs";
    case Verdict::Missing:
      return "missing";
    case Verdict::Uncheckable:
      return "uncheckable";
  }
  // Reached only by a value that none of the cases lists.
  return "differs";
}

namespace {

// Whether the rows found on the grid run from b down to a.
bool descending(const std::vector<Judged>& judged) {
  // Votes over neighbouring on-grid rows, so one row out of order does not flip the answer; fewer
  // than two such rows give false.
  int down = 0, up = 0, last = -1;
  for (const Judged& j : judged) {
    if (j.gridIndex < 0) continue;
    // A repeated index counts as up: 3, 2, 2 gives one down and one up, which is not descending.
    if (last >= 0) (j.gridIndex < last ? down : up) += 1;
    last = j.gridIndex;
  }
  return down > 0 && down > up;
}

}  // namespace

CheckReport checkStudentOutput(int k, const std::string& bytes, InputProblem* problem) {
  return checkStudentOutput(k, entryParams(k), bytes, problem);
}

CheckReport checkStudentOutput(int k, const TableParams& params, const std::string& bytes,
                               InputProblem* problem) {
  Context ctx;
  referenceContext(k, params, &ctx);
  CheckReport report{};
  report.entry = k;
  report.function = ctx.reference.text;
  report.params = ctx.reference.params;
  report.encoding = TextEncoding::Utf8;
  report.matchedRows = 0;
  report.referenceRows = static_cast<int>(ctx.reference.rows.size());
  report.doubleValues = 0;
  *problem = InputProblem::None;
  if (bytes.empty()) {
    *problem = InputProblem::Empty;
    return report;
  }
  // NUL bytes: binary, unless the text is UTF-16, where every ASCII letter has one.
  const std::string text = decodeStudentText(bytes, &report.encoding);
  if (text.find('\0') != std::string::npos ||
      (report.encoding != TextEncoding::Utf16 && bytes.find('\0') != std::string::npos)) {
    *problem = InputProblem::NotText;
    return report;
  }
  const StudentTable table =
      chooseReading(readStudentTable(text, ctx.reference.text), &ctx.reference);
  const std::vector<StudentRow>& rows = table.rows;
  if (rows.empty()) {
    *problem = InputProblem::NoDataRow;
    report.noRowsReason = table.noRowsReason;
    return report;
  }
  // Must precede findStyles and alignRows, which get the absent columns through ctx; the report
  // keeps its own copy because ctx ends with this call.
  std::copy(std::begin(table.absent), std::end(table.absent), std::begin(ctx.absent));
  std::copy(std::begin(table.absent), std::end(table.absent), std::begin(report.absent));
  findStyles(ctx, rows);
  const std::vector<Judged> judged = alignRows(ctx, rows);
  // Counts the accepted values under this entry, the score diagnose receives to weigh against
  // another entry's table.
  int ownScore = 0;
  for (const Judged& j : judged) {
    for (const CellCheck& cell : j.cells) {
      if (accepted(cell.verdict)) ++ownScore;
      if (cell.verdict == Verdict::Double) ++report.doubleValues;
    }
  }
  report.descending = descending(judged);
  // Notes leave the outcome alone: checkStatus does not read them.
  if (report.descending)
    report.notes.push_back(
        "Таблица напечатана от x = b к x = a: так тоже можно, строки сопоставлены по x.");
  if (table.cut)
    report.notes.push_back("В выводе программы больше " + std::to_string(kMaxStudentRows) +
                           " строк с числами: проверены только первые " +
                           std::to_string(kMaxStudentRows) + ".");
  reportRows(ctx, judged, &report);
  diagnose(ctx, rows, judged, ownScore, &report);
  return report;
}

Outcome checkStatus(const CheckReport& report) {
  if (!report.diagnoses.empty()) return Outcome::Differs;
  for (const RowCheck& row : report.rows)
    if (row.status != RowStatus::Matched) return Outcome::Differs;
  // Catches reference rows the student never printed: 10 matched rows of 11 differ even when each
  // printed row matched. A report returned early has 0 matched rows and so differs from a
  // non-empty reference too.
  return report.matchedRows == report.referenceRows ? Outcome::Match : Outcome::Differs;
}
