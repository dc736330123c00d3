// `serieslab check --group ROSTER`: one line a student and a summary for the
// teacher, the same results as CSV for a spreadsheet and as JSON for a course
// site, and a progress bar while a large group is checked.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli_internal.h"
#include "roster_folder.h"
#include "text.h"

namespace {

constexpr std::size_t kMaxNameWidth = 32;      // longer names push their line's verdict right
constexpr std::size_t kProgressStudents = 50;  // a smaller group is checked in a moment
constexpr std::size_t kProgressWidth = 40;

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : between) + word;
  return out;
}

// Mistakes' names as a line shows them, each after its Russian words.
std::vector<std::string> titled(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(mistakeTitled(name));
  return out;
}

// The names of the students at these places of the roster.
std::vector<std::string> studentNames(const Roster& roster,
                                      const std::vector<std::size_t>& places) {
  std::vector<std::string> names;
  for (const std::size_t other : places) names.push_back(roster.students[other].name);
  return names;
}

// A text of several lines (a compiler's messages) on one line: its first
// two, the second after the first's colon.
std::string oneLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return text;
  const std::size_t next = text.find('\n', end + 1);
  return text.substr(0, end) + " " +
         text.substr(end + 1, next == std::string::npos ? next : next - end - 1);
}

// The verdict as a student's line says it; names of other students as
// `shownName` makes them safe to show, and a text of several lines on one
// where `lines` is false.
std::string verdictText(const Roster& roster, const StudentCheck& r,
                        std::string (*shownName)(const std::string&), bool lines) {
  const auto named = [&](const char* what, const std::vector<std::size_t>& places) {
    std::vector<std::string> names;
    for (const std::string& name : studentNames(roster, places)) names.push_back(shownName(name));
    return places.empty() ? std::string() : std::string("; ") + what + joined(names, ", ");
  };
  std::string text;
  if (r.status == Outcome::CannotCheck) {
    text = "не проверен: " + (lines ? r.error : oneLine(r.error));
  } else if (r.status == Outcome::Match) {
    text = r.doubleTable ? "все строки совпадают (как таблица в double)" : "все строки совпадают";
  } else {
    text = "совпало строк: " + std::to_string(r.matchedRows) + " из " +
           std::to_string(r.referenceRows);
    if (!r.diagnoses.empty()) text += "; ошибки: " + joined(titled(r.diagnoses), ", ");
    if (r.run.has_value() && !r.run->ended) text += "; " + r.run->outcome;
    text += named("тот же вывод, что у: ", r.sameOutputAs);
  }
  return text + named("программа похожа на программу: ", r.nearCopies);
}

std::string asIs(const std::string& text) {
  return text;
}

std::string shownName(const std::string& name) {
  return printableText(name);
}

// The verdict in a word, for a spreadsheet's column.
const char* verdictWord(Outcome status) {
  switch (status) {
    case Outcome::Match:
      return "сдано";
    case Outcome::Differs:
      return "не сдано";
    case Outcome::CannotCheck:
      break;
  }
  return "не проверено";
}

// A CSV field, quoted where it has to be. A text a spreadsheet would take for
// a formula (=, +, -, @, a tab or CR first) gets an apostrophe before it,
// which makes the spreadsheet show it as text.
std::string csvField(const std::string& field, char separator) {
  std::string text = field;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    text.insert(0, 1, '\'');
  if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvLine(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i)
    line += (i > 0 ? std::string(1, separator) : std::string()) + csvField(fields[i], separator);
  return line + "\r\n";
}

std::string dumped(const nlohmann::ordered_json& json) {
  return json.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The bar on standard error, redrawn as students are done and wiped at the
// end, so that what stays on the terminal is the report alone.
class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() {
    if (!drawn_) return;
    std::string wipe(lineWidth_ + 2, ' ');
    wipe.front() = wipe.back() = '\r';
    writeText(stderr, wipe);
  }

  void update(std::size_t done) {
    if (!shown_) return;
    const std::size_t filled = done * kProgressWidth / total_;
    if (drawn_ && filled == filled_ && done != total_) return;
    filled_ = filled;
    const std::string line = "Проверено " + std::to_string(done) + " из " + std::to_string(total_) +
                             " [" + std::string(filled, '#') +
                             std::string(kProgressWidth - filled, '.') + "]";
    lineWidth_ = displayWidth(line);
    writeText(stderr, "\r" + line);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::size_t filled_ = 0;
  std::size_t lineWidth_ = 0;
};

}  // namespace

namespace {

// The student as a line of the report names them: a line of the roster
// without a name by its number.
std::string nameOnTheLine(const RosterStudent& s) {
  if (s.name.find_first_not_of(" \t") == std::string::npos)
    return "(строка " + std::to_string(s.line) + ")";
  return printableText(s.name);
}

std::string entryText(const RosterStudent& s) {
  return s.entry < 0 ? std::string() : std::to_string(s.entry);
}

}  // namespace

namespace {

// Whether the roster names a program: then the results say how each ran.
bool namesPrograms(const std::vector<StudentCheck>& results) {
  return std::any_of(results.begin(), results.end(),
                     [](const StudentCheck& r) { return r.run.has_value(); });
}

std::string similarityText(double similarity) {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", similarity);
  return number;
}

}  // namespace

std::string groupText(const Roster& roster, const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied) {
  std::size_t nameWidth = 0;
  for (const RosterStudent& s : roster.students)
    nameWidth = std::max(nameWidth, std::min(kMaxNameWidth, displayWidth(nameOnTheLine(s))));
  std::string out;
  int badLines = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const std::string entry = s.entry < 0 ? "—" : entryText(s);
    out += paddedToWidth(nameOnTheLine(s), nameWidth) + std::string(4 - displayWidth(entry), ' ') +
           entry + "  " + verdictText(roster, results[i], shownName, false) + "\n";
    if (!s.problem.empty()) ++badLines;
  }
  const GroupSummary summary = summarizeGroup(results);
  out += "\nСдали: " + std::to_string(summary.passed) + " из " + std::to_string(summary.students) +
         ".";
  if (summary.notChecked > 0) out += " Не проверены: " + std::to_string(summary.notChecked) + ".";
  if (badLines > 0) out += " Строк списка с ошибкой: " + std::to_string(badLines) + ".";
  out += "\n";
  if (!summary.mistakes.empty()) {
    std::vector<std::string> counted;
    for (const auto& [name, count] : summary.mistakes)
      counted.push_back(mistakeTitled(name) + " — " + std::to_string(count));
    out += "Частые ошибки: " + joined(counted, ", ") + ".\n";
  }
  // The sandbox is missing for all or for none: said once.
  for (const StudentCheck& r : results) {
    if (r.run.has_value() && !r.run->unsandboxedReason.empty()) {
      out += "Программы запущены без песочницы: " + printableText(r.run->unsandboxedReason) + ".\n";
      break;
    }
  }
  if (!copied.empty()) {
    out += "Похоже на списанное (не влияет на итог):\n";
    for (const SimilarPair& pair : copied)
      out += "  " + similarityText(pair.similarity) + "  " +
             nameOnTheLine(roster.students[pair.a]) + "  и  " +
             nameOnTheLine(roster.students[pair.b]) + "\n";
  }
  return out;
}

std::string groupCsv(const Roster& roster, const std::vector<StudentCheck>& results) {
  const char sep = roster.separator;
  // The byte order mark tells a spreadsheet that the text is UTF-8.
  // A roster of programs has three columns more: how each ran, where, and
  // whose programs are near copies of it.
  const bool programs = namesPrograms(results);
  std::vector<std::string> header{
      "строка списка", "студент",         "вариант", "файл",           "итог",
      "совпало строк", "строк в эталоне", "ошибки",  "что это значит", "тот же вывод, что у"};
  if (programs) header.insert(header.end(), {"запуск", "песочница", "похожие программы"});
  header.push_back("подробности");
  std::string out = "\xEF\xBB\xBF" + csvLine(header, sep);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const StudentCheck& r = results[i];
    const bool checked = r.status != Outcome::CannotCheck;
    std::vector<std::string> fields{std::to_string(s.line),
                                    s.name,
                                    entryText(s),
                                    s.file,
                                    verdictWord(r.status),
                                    checked ? std::to_string(r.matchedRows) : "",
                                    checked ? std::to_string(r.referenceRows) : "",
                                    joined(r.diagnoses, " "),
                                    joined(r.explanations, " "),
                                    joined(studentNames(roster, r.sameOutputAs), ", ")};
    if (programs) {
      const bool ran = r.run.has_value() && r.run->ran;
      fields.insert(fields.end(),
                    {r.run.has_value() ? runEndInRussian(r.run->end) : "",
                     !ran               ? ""
                     : r.run->sandboxed ? "да"
                                        : "без песочницы: " + r.run->unsandboxedReason,
                     joined(studentNames(roster, r.nearCopies), ", ")});
    }
    fields.push_back(verdictText(roster, r, asIs, true));
    out += csvLine(fields, sep);
  }
  return out;
}

std::string groupJson(const std::string& rosterPath, const Roster& roster,
                      const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied) {
  using Json = nlohmann::ordered_json;
  Json students = Json::array();
  int badLines = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const StudentCheck& r = results[i];
    Json student{{"line", s.line},
                 {"name", s.name},
                 {"entry", s.entry < 0 ? Json() : Json(s.entry)},
                 {"file", s.file},
                 {"status", exitStatus(r.status)},
                 {"diagnoses", r.diagnoses}};
    if (r.status == Outcome::CannotCheck) {
      student["error"] = r.error;
    } else {
      student["matchedRows"] = r.matchedRows;
      student["referenceRows"] = r.referenceRows;
      student["doubleTable"] = r.doubleTable;
    }
    if (!r.sameOutputAs.empty()) student["sameOutputAs"] = studentNames(roster, r.sameOutputAs);
    if (r.run.has_value()) {
      student["run"] = runJson(*r.run);
      student["nearCopies"] = studentNames(roster, r.nearCopies);
    }
    if (!s.problem.empty()) ++badLines;
    students.push_back(std::move(student));
  }
  const GroupSummary summary = summarizeGroup(results);
  Json mistakes = Json::array();
  for (const auto& [name, count] : summary.mistakes)
    mistakes.push_back({{"name", name}, {"count", count}});
  Json json{{"roster", rosterPath},
            {"status", exitStatus(groupStatus(results))},
            {"students", std::move(students)},
            {"summary",
             {{"students", summary.students},
              {"passed", summary.passed},
              {"notChecked", summary.notChecked},
              {"badRosterLines", badLines},
              {"mistakes", std::move(mistakes)}}}};
  if (namesPrograms(results)) {
    Json pairs = Json::array();
    for (const SimilarPair& pair : copied)
      pairs.push_back(
          similarPairJson(roster.students[pair.a].name, roster.students[pair.b].name, pair));
    json["copiedPairs"] = std::move(pairs);
  }
  return dumped(json);
}

namespace {

// Why the results may not be written to `output`: it is the roster or a file
// the roster names, under whatever name; "" where it is neither.
std::string overwrittenInput(const std::string& output, const std::string& rosterPath,
                             const Roster& roster) {
  FileIdentity target;
  if (!fileIdentity(output, &target)) return "";  // a new file
  FileIdentity input;
  if (fileIdentity(rosterPath, &input) && input == target) return "это сам список";
  for (const RosterStudent& s : roster.students) {
    if (!s.path.empty() && fileIdentity(s.path, &input) && input == target)
      return "это файл студента " + printableText(s.name) + " (строка " + std::to_string(s.line) +
             " списка)";
  }
  return "";
}

int groupError(const std::string& rosterPath, bool json, const std::string& message) {
  writeText(stderr, "serieslab check: " + message + "\n");
  if (json)
    writeText(stdout, dumped({{"roster", rosterPath},
                              {"status", exitStatus(Outcome::CannotCheck)},
                              {"error", message}}));
  return exitStatus(Outcome::CannotCheck);
}

}  // namespace

int groupCommand(const std::string& rosterPath, bool json, const std::string* csvPath,
                 const RunOptions& options, bool allowOutside) {
  Roster roster;
  std::string error;
  if (!readRoster(rosterPath, &roster, &error))
    return groupError(rosterPath, json, "список " + printableText(rosterPath) + ": " + error);
  if (!allowOutside)
    for (RosterStudent& student : roster.students)
      if (student.problem.empty()) student.problem = outsideRosterFolder(rosterPath, student.path);
  if (csvPath != nullptr) {
    if (const std::string why = overwrittenInput(*csvPath, rosterPath, roster); !why.empty())
      return groupError(rosterPath, json,
                        "--csv " + shown(*csvPath) + ": " + why + "; результаты не записаны");
  }
  std::vector<StudentCheck> results;
  GroupPrograms programs(options);
  {
    ProgressBar bar(roster.students.size(),
                    roster.students.size() >= kProgressStudents && showsColours(stderr));
    results = checkGroup(
        roster, 0, [&bar](std::size_t done) { bar.update(done); },
        [&programs](const RosterStudent& student, StudentRun* run, std::string* output) {
          return programs(student, run, output);
        });
  }
  const std::vector<SimilarPair> copied = findNearCopies(roster, &results);
  writeText(stdout, json ? groupJson(rosterPath, roster, results, copied)
                         : groupText(roster, results, copied));
  if (csvPath != nullptr && !writeOutputFile(*csvPath, groupCsv(roster, results)))
    return exitStatus(Outcome::CannotCheck);
  return exitStatus(groupStatus(results));
}
