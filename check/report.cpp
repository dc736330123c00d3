// What the check says: the report for the student (Russian, coloured where
// the caller asks for colours) and the same as JSON for scripts; and the
// reading of a student's output, bounded in size.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "check.h"
#include "evaluation.h"
#include "text.h"

namespace {

// Counted together with cut: a text goes to shortened with a limit of 40 - 3 = 37.
constexpr std::size_t kShownLength = 40;  // a longer printed number is cut in the report
// The size limit is tested once per chunk, so at most 64 KiB past it is read before the input is
// refused.
constexpr std::size_t kReadChunk = 1 << 16;

struct InputProblemText {
  InputProblem problem;
  const char* message;  // why the input cannot be checked, in the report's words
  // Where the check can tell more (no row: why the first line that looked
  // like one is none), what the message goes on with when it cannot; nullptr
  // where the message says all.
  const char* general;
};

// In the order of InputProblem.
constexpr InputProblemText kInputProblems[] = {
    {InputProblem::None, "", nullptr},
    {InputProblem::Empty, "вывод программы пуст: проверять нечего", nullptr},
    {InputProblem::NotText, "вывод программы — не текст (в нём есть нулевые байты)", nullptr},
    {InputProblem::NoDataRow, "в выводе программы нет ни одной строки таблицы",
     " (строка таблицы — это строка, в которой не меньше четырёх чисел: X, SN, SE и Y)"},
};

// inputProblemMessage indexes the table by the enum's value without searching, so a missing or
// misplaced line would give the student the wrong message. Run by the static_assert below, this
// turns such a slip into a build error.
constexpr bool inInputProblemOrder() {
  // The count is compared first, so the loop can index the table up to kInputProblemCount without
  // leaving it.
  if (std::size(kInputProblems) != kInputProblemCount) return false;
  for (int i = 0; i < kInputProblemCount; ++i)
    if (kInputProblems[i].problem != static_cast<InputProblem>(i)) return false;
  return true;
}
static_assert(inInputProblemOrder(),
              "one line for each input problem, in the order of InputProblem");

// ANSI escape codes. kPlain resets every attribute at once, so painted texts must not be nested:
// the inner reset would end the outer colour too.
constexpr const char* kGreen = "\033[32m";
constexpr const char* kRed = "\033[31m";
constexpr const char* kBold = "\033[1m";
constexpr const char* kPlain = "\033[0m";

// For X and the student's values, in the report and in the JSON alike. Reference values go out
// whole.
std::string cut(const std::string& text) {
  return shortened(text, kShownLength - 3);
}

// Without colour the text comes back unchanged, so callers paint unconditionally and the plain
// report differs from the coloured one only in the escape codes.
struct Painter {
  bool colour;
  std::string operator()(const char* colourCode, const std::string& text) const {
    return colour ? colourCode + text + kPlain : text;
  }
};

std::string cellText(const CellCheck& cell, const Painter& paint) {
  switch (cell.verdict) {
    case Verdict::Match:
      return paint(kGreen, "✓");
    case Verdict::Near:
      return paint(kGreen, "✓*");  // accepted: yellow would not read on a light background
    case Verdict::Double:
      return paint(kGreen, "✓d");
    case Verdict::Missing:
      return paint(kRed, "—");
    case Verdict::Uncheckable:
      // Left unpainted, since such a value counts neither as right nor as an error. A student's
      // 0.67 shows as "?0.67".
      return std::string("?").append(cut(cell.student));
    case Verdict::Differs:
      break;
  }
  // With no reference text there is nothing to put after the "≠", so the student's value stands
  // alone.
  if (cell.reference.empty()) return paint(kRed, cut(cell.student));
  return paint(kRed, cut(cell.student) + " ≠ " + cell.reference);
}

// The width is in bytes. A text already that long is returned whole, and testing this first also
// keeps the unsigned subtraction from wrapping to a huge count.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A row of the report: the table's row number (as `terms --row` counts), X
// and the verdict of every value; a row that differs ends with the student's
// line, and the command that lists its terms follows on a line of its own,
// which keeps rows within a terminal's width.
std::string rowText(int entry, const RowCheck& row, const Painter& paint) {
  // A negative index means the row has no number in the table; three blanks take its place, so
  // that X still starts in the same column.
  std::string line =
      padded(row.index >= 0 ? std::to_string(row.index) : "", 3) + "X=" + padded(cut(row.x), 11);
  // Built for every row but appended only to missing and differing ones, which must therefore
  // carry a real index.
  const std::string terms = "\n   члены ряда: serieslab terms " + std::to_string(entry) +
                            " --row " + std::to_string(row.index);
  // A missing row has no student values or line number to show, so it returns early with the
  // reference values the student should have printed.
  if (row.status == RowStatus::Missing) {
    return line + paint(kRed, "строки нет") + ": должно быть SN=" + row.cells[kColumnSn].reference +
           " SE=" + row.cells[kColumnSe].reference + " Y=" + row.cells[kColumnY].reference + terms;
  }
  if (row.status == RowStatus::Extra) line += paint(kRed, "лишняя строка") + ":";
  // Starts at SN because X already opens the line.
  for (int c = kColumnSn; c < kColumnCount; ++c)
    line += std::string("  ") + kColumnNames[c] + " " + cellText(row.cells[c], paint);
  // A matched row gets no tail. An extra row gets its line number but no command, as it has no
  // reference terms to list.
  if (row.status == RowStatus::Differs)
    line += "  (строка " + std::to_string(row.line) + " вывода)" + terms;
  else if (row.status == RowStatus::Extra)
    line += "  (строка " + std::to_string(row.line) + " вывода)";
  return line;
}

const char* rowStatusName(RowStatus status) {
  switch (status) {
    case RowStatus::Matched:
      return "matched";
    case RowStatus::Differs:
      return "differs";
    case RowStatus::Missing:
      return "missing";
    case RowStatus::Extra:
      return "extra";
  }
  // Reached only by a value outside the enum; the switch returns for each named status.
  return "differs";
}

}  // namespace

std::string checkVerdict(const CheckReport& report) {
  if (checkStatus(report) == Outcome::Match) return "Сдано: таблица совпала с эталоном.";
  std::string names;
  for (const Diagnosis& d : report.diagnoses) {
    const std::string titled = mistakeTitled(mistakeName(d.mistake));
    // Several diagnoses may share a title; one already in the list is not repeated.
    // formatCheckReport still prints each diagnosis with its own message.
    if (names.find(titled) != std::string::npos) continue;
    names += (names.empty() ? "" : ", ") + titled;
  }
  return "Не сдано: " + (names.empty() ? std::string("таблица не совпала с эталоном") : names) +
         ".";
}

std::string formatCheckReport(const CheckReport& report, bool colour) {
  const Painter paint{colour};
  const TableParams& p = report.params;
  std::string out = "Проверка таблицы функции " + report.function + " (вариант " +
                    std::to_string(report.entry) + ")\n";
  out += formatParameters(p) + "\n";
  const std::string catalogue = catalogueValuesOfChanged(report.entry, p);
  if (!catalogue.empty()) out += "Параметры курса; в каталоге " + catalogue + ".\n";
  out += "\n";
  // Collected while the rows are printed, so that the legend further down explains only the marks
  // this table needs.
  bool near = false, inDouble = false, uncheckable = false;
  for (const RowCheck& row : report.rows) {
    out += rowText(report.entry, row, paint) + "\n";
    for (const CellCheck& cell : row.cells) {
      near |= cell.verdict == Verdict::Near;
      inDouble |= cell.verdict == Verdict::Double;
      uncheckable |= cell.verdict == Verdict::Uncheckable;
    }
  }
  out += '\n';
  out += paint(kBold, checkVerdict(report));
  out += '\n';
  out += paint(kBold, "Совпало строк: " + std::to_string(report.matchedRows) + " из " +
                          std::to_string(report.referenceRows) + ".") +
         "\n";
  if (near)
    out += "✓* — совпадает с точностью до округления: последней цифры или x при шаге в float.\n";
  if (inDouble) out += "✓d — совпадает с той же таблицей, посчитанной в double: так тоже верно.\n";
  if (uncheckable)
    out +=
        "? — нельзя проверить при этом X: X напечатан слишком грубо, а x программы лежит не "
        "на сетке эталона; значение не считается ни верным, ни ошибкой.\n";
  // The name in parentheses is the one checkJson writes as "name", so a report line can be matched
  // to its JSON entry.
  for (const Diagnosis& d : report.diagnoses)
    out += paint(kRed, "Ошибка") + ": " + d.message + " (" + mistakeName(d.mistake) + ")\n";
  for (const std::string& note : report.notes) out += "Замечание: " + note + "\n";
  return out;
}

// An ordered_json keeps keys in the order they are inserted, so the order of the statements here
// is the order in the output. `status` is passed in rather than derived because it can differ from
// checkStatus(report): checkProgramOutput sets Differs for a run that did not end.
nlohmann::ordered_json checkJson(const CheckReport& report, Outcome status) {
  using Json = nlohmann::ordered_json;
  Json rows = Json::array();
  int studentRows = 0;
  for (const RowCheck& row : report.rows) {
    // Counts matched, differing and extra rows. With 11 reference rows, one missing and two extra,
    // studentRows is 10 + 2 = 12.
    if (row.status != RowStatus::Missing) ++studentRows;
    Json out{{"status", rowStatusName(row.status)}};
    // Row and line numbers that do not exist are left out, not written as null or -1, so a script
    // must test for the key.
    if (row.index >= 0) out["row"] = row.index;
    if (row.line > 0) out["line"] = row.line;
    out["x"] = cut(row.x);
    Json columns = Json::object();
    for (int c = 0; c < kColumnCount; ++c) {
      const CellCheck& cell = row.cells[c];
      // In a missing row every column is reported as missing, whatever verdict its cell holds, and
      // no student text is written.
      Json column{{"verdict", verdictName(row.status == RowStatus::Missing ? Verdict::Missing
                                                                           : cell.verdict)}};
      if (row.status != RowStatus::Missing) column["student"] = cut(cell.student);
      if (!cell.reference.empty()) column["reference"] = cell.reference;
      columns[kColumnNames[c]] = std::move(column);
    }
    out["columns"] = std::move(columns);
    rows.push_back(std::move(out));
  }
  Json diagnoses = Json::array();
  for (const Diagnosis& d : report.diagnoses)
    diagnoses.push_back({{"name", mistakeName(d.mistake)}, {"message", d.message}});
  Json params = Json::object();
  // Values are stored here as text, under the parameter's own name except for the Russian row
  // count, which gets the key "rows".
  for (const ParameterText& parameter : parameterTexts(report.params))
    params[parameter.name == std::string("строк") ? "rows" : parameter.name] = parameter.value;
  // Replaces any text the loop stored under "rows" with the number itself; this has to stay after
  // the loop.
  params["rows"] = report.params.rows;
  // True when the parameters differ from the catalogue's, the same test that makes
  // formatCheckReport print its line on course parameters.
  params["course"] = !catalogueValuesOfChanged(report.entry, report.params).empty();
  return Json{{"entry", report.entry},
              {"function", report.function},
              {"params", std::move(params)},
              {"encoding", encodingName(report.encoding)},
              {"status", exitStatus(status)},
              {"verdict", checkVerdict(report)},
              {"rows", std::move(rows)},
              {"summary",
               {{"matchedRows", report.matchedRows},
                {"referenceRows", report.referenceRows},
                {"studentRows", studentRows},
                {"doubleValues", report.doubleValues}}},
              {"diagnoses", std::move(diagnoses)},
              {"notes", report.notes}};
}

std::string formatCheckJson(const CheckReport& report) {
  return jsonText(checkJson(report, checkStatus(report)));
}

// The caller keeps ownership of `file`, which is not closed here. `name` goes into messages as it
// is, so it should already be printable. After a failure `bytes` may hold part of the input.
bool readStudentOutput(std::FILE* file, const std::string& name, std::string* bytes,
                       std::string* error) {
  bytes->clear();
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    // Tested before appending, so `bytes` never grows past the limit; an input of exactly
    // kMaxCheckInput bytes is accepted.
    if (bytes->size() + n > kMaxCheckInput) {
      *error = name + " больше 16 МиБ: это не вывод программы из лабораторной работы";
      return false;
    }
    bytes->append(chunk.data(), n);
    // fread returns less than asked only at the end or on an error, and ferror tells which. An
    // input of exactly two chunks takes a third read, which returns 0 and ends the loop.
    if (n < chunk.size()) {
      if (std::ferror(file)) {
        *error = "не удаётся прочитать " + name + ": " + fileFailureReason(errno, false);
        return false;
      }
      return true;
    }
  }
}

bool readStudentFile(const std::string& path, std::string* bytes, std::string* error) {
  const std::string name = printableText(path);
  // Binary mode keeps the bytes as they are on platforms whose text mode translates line ends. The
  // raw path is opened; the printable one is only for messages.
  FILE* file = openFile(path, "rb");
  if (file == nullptr) {
    *error = "не удаётся открыть " + name + ": " + fileFailureReason(errno, false);
    return false;
  }
  // The result is held so that the file is closed on success and failure alike.
  const bool ok = readStudentOutput(file, name, bytes, error);
  std::fclose(file);
  return ok;
}

std::string inputProblemMessage(InputProblem problem, const std::string& noRowsReason) {
  const InputProblemText& text = kInputProblems[static_cast<int>(problem)];
  if (text.general == nullptr) return text.message;
  // The specific reason replaces the general explanation and follows a colon; `general` brings its
  // own leading space. A reason given for a problem without `general` is ignored above.
  return text.message + (noRowsReason.empty() ? text.general : ": " + noRowsReason);
}

nlohmann::ordered_json checkErrorJson(int k, const std::string& error) {
  return {{"entry", k}, {"status", exitStatus(Outcome::CannotCheck)}, {"error", error}};
}

std::string formatCheckErrorJson(int k, const std::string& error) {
  return jsonText(checkErrorJson(k, error));
}

FileCheck checkFile(int k, const std::string& path) {
  return checkFile(k, entryParams(k), path);
}

// A read failure returns with only `error` set; otherwise the result is entirely that of
// checkBytes.
FileCheck checkFile(int k, const TableParams& p, const std::string& path) {
  FileCheck result;
  std::string bytes;
  if (!readStudentFile(path, &bytes, &result.error)) return result;
  return checkBytes(k, p, bytes);
}

FileCheck checkBytes(int k, const std::string& bytes) {
  return checkBytes(k, entryParams(k), bytes);
}

FileCheck checkBytes(int k, const TableParams& p, const std::string& bytes) {
  FileCheck result;
  InputProblem problem = InputProblem::None;
  result.report = checkStudentOutput(k, p, bytes, &problem);
  // The error text needs the reason stored in the report, so the report is filled in even here.
  // The status stays at FileCheck's default, which must be CannotCheck for checkProgramOutput to
  // recognise the failure.
  if (problem != InputProblem::None) {
    result.error = inputProblemMessage(problem, result.report.noRowsReason);
    return result;
  }
  result.status = checkStatus(result.report);
  return result;
}

FileCheck checkProgramOutput(int k, const StudentRun& run, const std::string& output) {
  return checkProgramOutput(k, entryParams(k), run, output);
}

FileCheck checkProgramOutput(int k, const TableParams& p, const StudentRun& run,
                             const std::string& output) {
  FileCheck result;
  // The program never started, so there is no output to judge and the run's outcome is the whole
  // error.
  if (!run.ran) {
    result.error = run.outcome;
    return result;
  }
  result = checkBytes(k, p, output);
  // Tested before `run.ended`, so output that cannot be checked stays an error, led by how the run
  // went. Output that can be checked from a program that did not end becomes Differs, even if its
  // table matched.
  if (result.status == Outcome::CannotCheck)
    result.error = run.outcome + "; " + result.error;
  else if (!run.ended)
    result.status = Outcome::Differs;
  return result;
}
