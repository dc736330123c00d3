// `serieslab check --group ROSTER`: one line a student and a summary for the
// teacher, the same results as CSV for a spreadsheet and as JSON for a course
// site, and a progress bar while a large group is checked.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check.h"
#include "cli_internal.h"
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

// The verdict as a student's line says it.
std::string verdictText(const StudentCheck& r) {
  if (r.status == Outcome::CannotCheck) return "не проверен: " + r.error;
  if (r.status == Outcome::Match)
    return r.doubleTable ? "все строки совпадают (как таблица в double)" : "все строки совпадают";
  std::string text =
      "совпало строк: " + std::to_string(r.matchedRows) + " из " + std::to_string(r.referenceRows);
  if (!r.diagnoses.empty()) text += "; ошибки: " + joined(r.diagnoses, ", ");
  return text;
}

// A CSV field, quoted where it has to be.
std::string csvField(const std::string& text, char separator) {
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

std::string groupText(const Roster& roster, const std::vector<StudentCheck>& results) {
  std::size_t nameWidth = 0;
  for (const RosterStudent& s : roster.students)
    nameWidth = std::max(nameWidth, std::min(kMaxNameWidth, displayWidth(printableText(s.name))));
  std::string out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const std::string name = printableText(s.name);
    const std::string entry = std::to_string(s.entry);
    out += paddedToWidth(name, nameWidth) + std::string(4 - entry.size(), ' ') + entry + "  " +
           verdictText(results[i]) + "\n";
  }
  const GroupSummary summary = summarizeGroup(results);
  out += "\nСдали: " + std::to_string(summary.passed) + " из " + std::to_string(summary.students) +
         ".";
  if (summary.notChecked > 0) out += " Не проверены: " + std::to_string(summary.notChecked) + ".";
  if (!roster.skipped.empty()) {
    std::vector<std::string> lines;
    for (const RosterProblem& p : roster.skipped) lines.push_back(std::to_string(p.line));
    out += (lines.size() == 1 ? " Пропущена строка списка " : " Пропущены строки списка ") +
           joined(lines, ", ") + ".";
  }
  out += "\n";
  if (!summary.mistakes.empty()) {
    std::vector<std::string> counted;
    for (const auto& [name, count] : summary.mistakes)
      counted.push_back(name + " — " + std::to_string(count));
    out += "Частые ошибки: " + joined(counted, ", ") + ".\n";
  }
  return out;
}

std::string groupCsv(const Roster& roster, const std::vector<StudentCheck>& results) {
  const char sep = roster.separator;
  // The byte order mark tells a spreadsheet that the text is UTF-8.
  std::string out = "\xEF\xBB\xBF" + csvLine({"student", "entry", "file", "status", "matched_rows",
                                              "reference_rows", "diagnoses", "verdict"},
                                             sep);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const StudentCheck& r = results[i];
    const bool checked = r.status != Outcome::CannotCheck;
    out += csvLine(
        {s.name, std::to_string(s.entry), s.file, std::to_string(exitStatus(r.status)),
         checked ? std::to_string(r.matchedRows) : "",
         checked ? std::to_string(r.referenceRows) : "", joined(r.diagnoses, " "), verdictText(r)},
        sep);
  }
  return out;
}

std::string groupJson(const std::string& rosterPath, const Roster& roster,
                      const std::vector<StudentCheck>& results) {
  using Json = nlohmann::ordered_json;
  Json students = Json::array();
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const StudentCheck& r = results[i];
    Json student{{"line", s.line},
                 {"name", s.name},
                 {"entry", s.entry},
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
    students.push_back(std::move(student));
  }
  Json skipped = Json::array();
  for (const RosterProblem& p : roster.skipped)
    skipped.push_back({{"line", p.line}, {"error", p.message}});
  const GroupSummary summary = summarizeGroup(results);
  Json mistakes = Json::array();
  for (const auto& [name, count] : summary.mistakes)
    mistakes.push_back({{"name", name}, {"count", count}});
  const Json json{{"roster", rosterPath},
                  {"status", exitStatus(groupStatus(roster, results))},
                  {"students", std::move(students)},
                  {"skipped", std::move(skipped)},
                  {"summary",
                   {{"students", summary.students},
                    {"passed", summary.passed},
                    {"notChecked", summary.notChecked},
                    {"skippedLines", roster.skipped.size()},
                    {"mistakes", std::move(mistakes)}}}};
  return dumped(json);
}

int groupCommand(const std::string& rosterPath, bool json, const std::string* csvPath) {
  Roster roster;
  std::string error;
  if (!readRoster(rosterPath, &roster, &error)) {
    const std::string message = "список " + printableText(rosterPath) + ": " + error;
    writeText(stderr, "serieslab check: " + message + "\n");
    if (json)
      writeText(stdout, dumped({{"roster", rosterPath},
                                {"status", exitStatus(Outcome::CannotCheck)},
                                {"error", message}}));
    return exitStatus(Outcome::CannotCheck);
  }
  for (const RosterProblem& p : roster.skipped) {
    writeText(stderr, "serieslab check: " + printableText(rosterPath) + ", строка " +
                          std::to_string(p.line) + ": " + p.message + "; строка пропущена\n");
  }
  std::vector<StudentCheck> results;
  {
    ProgressBar bar(roster.students.size(),
                    roster.students.size() >= kProgressStudents && showsColours(stderr));
    results = checkGroup(roster, 0, [&bar](std::size_t done) { bar.update(done); });
  }
  writeText(stdout, json ? groupJson(rosterPath, roster, results) : groupText(roster, results));
  if (csvPath != nullptr && !writeOutputFile(*csvPath, groupCsv(roster, results)))
    return exitStatus(Outcome::CannotCheck);
  return exitStatus(groupStatus(roster, results));
}
