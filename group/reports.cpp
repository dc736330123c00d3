// The reports of `serieslab check --group ROSTER`: one line a student and a
// summary for the teacher, the same results as CSV for a spreadsheet and as
// JSON for a course site.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "group.h"
#include "text.h"

namespace {

constexpr std::size_t kMaxNameWidth = 32;  // longer names push their line's verdict right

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

std::string shownName(const std::string& name) {
  return printableText(name);
}

// The verdict in the words of a programming contest's judge: сдано, не сдано,
// ошибка компиляции, превышено время, превышен предел памяти, ошибка
// выполнения, не проверено.
const char* verdictWord(const StudentCheck& r) {
  if (r.run.has_value()) {
    const std::string& end = r.run->end;
    if (end == "compile-error") return "ошибка компиляции";
    if (end == "timeout" || end == "cpu-limit") return "превышено время";
    if (end == "memory-limit") return "превышен предел памяти";
    if (r.run->ran && !r.run->ended) return "ошибка выполнения";
  }
  switch (r.status) {
    case Outcome::Match:
      return "сдано";
    case Outcome::Differs:
      return "не сдано";
    case Outcome::CannotCheck:
      break;
  }
  return "не проверено";
}

constexpr const char* kDoubleTableNote =
    "как таблица в double: числа совпадают с той же таблицей, посчитанной в double, а не во "
    "float, — так тоже верно";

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

}  // namespace

namespace {

// The student as a line of the report names them: a line of the roster
// without a name by its number.
std::string nameOnTheLine(const RosterStudent& s) {
  if (s.name.find_first_not_of(" \t") == std::string::npos)
    return "(строка " + std::to_string(s.line) + ")";
  return printableText(s.name);
}

// The variant as the roster numbers it: the course's, else the entry.
std::string entryText(const RosterStudent& s) {
  const int number = s.variant >= 0 ? s.variant : s.entry;
  return number < 0 ? std::string() : std::to_string(number);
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

// The student's near copies, each with its pair's similarity and
// confidence where the pair is given: "Петров (0.93, почти наверняка
// списано)".
std::string nearCopiesText(const Roster& roster, const std::vector<SimilarPair>& copied,
                           std::size_t student, const std::vector<std::size_t>& partners) {
  std::vector<std::string> shown;
  for (std::size_t partner : partners) {
    std::string text = roster.students[partner].name;
    for (const SimilarPair& pair : copied)
      if (std::minmax(pair.a, pair.b) == std::minmax(student, partner))
        text +=
            " (" + similarityText(pair.similarity) + ", " + confidenceText(pair.confidence) + ")";
    shown.push_back(std::move(text));
  }
  return joined(shown, ", ");
}

}  // namespace

namespace {

// A student's first line: the name, the entry, the verdict in a word, the
// rows matched and the time the program took.
std::string studentHeadline(const RosterStudent& s, const StudentCheck& r, std::size_t nameWidth) {
  const std::string entry = entryText(s).empty() ? "—" : entryText(s);
  std::string line = paddedToWidth(cutToWidth(nameOnTheLine(s), nameWidth), nameWidth) +
                     std::string(4 - displayWidth(entry), ' ') + entry + "  " + verdictWord(r);
  if (r.status != Outcome::CannotCheck)
    line += ", " + std::to_string(r.matchedRows) + " из " + std::to_string(r.referenceRows);
  if (r.doubleTable) line += " (как таблица в double)";
  if (r.run.has_value() && r.run->ran) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.2f с", r.run->seconds);
    line += seconds;
  }
  return line;
}

// What stands under a student's first line, each on lines of its own
// indented by four and wrapped within 80 columns: why it was not checked, the
// mistakes, how the run ended, whose output or program is the same.
std::string studentDetails(const Roster& roster, const StudentCheck& r, bool explainDouble) {
  constexpr std::size_t kIndent = 4, kWidth = 79;
  std::vector<std::string> details;
  if (r.status == Outcome::CannotCheck) {
    std::size_t from = 0;
    // A compiler's messages: their first lines, as the single check shows them.
    for (int n = 0; n < 3 && from < r.error.size(); ++n) {
      const std::size_t end = std::min(r.error.find('\n', from), r.error.size());
      details.push_back(printableText(r.error.substr(from, end - from)));
      from = end + 1;
    }
  }
  if (!r.found.empty())
    details.push_back("вариант не указан: " + r.found);
  else if (!r.params.empty())
    details.push_back("параметры курса: " + r.params);
  for (const std::string& name : r.diagnoses) details.push_back(mistakeTitled(name));
  if (r.run.has_value() && r.run->ran && !r.run->ended) details.push_back(r.run->outcome);
  if (r.doubleTable && explainDouble) details.push_back(kDoubleTableNote);
  const auto named = [&](const char* what, const std::vector<std::size_t>& places) {
    if (places.empty()) return;
    std::vector<std::string> names;
    for (const std::string& name : studentNames(roster, places)) names.push_back(shownName(name));
    details.push_back(what + joined(names, ", "));
  };
  named("тот же вывод, что у: ", r.sameOutputAs);
  named("программа похожа на программу: ", r.nearCopies);
  std::string out;
  for (const std::string& detail : details)
    for (const std::string& line : wrapWords(detail, kWidth - kIndent))
      out += std::string(kIndent, ' ') + line + "\n";
  return out;
}

}  // namespace

std::string groupText(const Roster& roster, const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied) {
  std::size_t nameWidth = 0;
  for (const RosterStudent& s : roster.students)
    nameWidth = std::max(nameWidth, std::min(kMaxNameWidth, displayWidth(nameOnTheLine(s))));
  std::string out;
  int badLines = 0;
  bool doubleExplained = false;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    out += studentHeadline(s, results[i], nameWidth) + "\n" +
           studentDetails(roster, results[i], !doubleExplained);
    doubleExplained |= results[i].doubleTable;
    if (!s.problem.empty()) ++badLines;
  }
  const GroupSummary summary = summarizeGroup(results);
  out += "\nСдали: " + std::to_string(summary.passed) + " из " + std::to_string(summary.students) +
         ".";
  if (summary.notChecked > 0) out += " Не проверены: " + std::to_string(summary.notChecked) + ".";
  if (badLines > 0) out += " Строк списка с ошибкой: " + std::to_string(badLines) + ".";
  out += "\n";
  if (!summary.mistakes.empty()) {
    out += "Частые ошибки:\n";
    for (const auto& [name, count] : summary.mistakes)
      out += "  " + std::to_string(count) + "  " + mistakeTitled(name) + "\n";
  }
  // The sandbox and the control groups are missing for all runs or for
  // none: each said once, with the first run's reason.
  const auto sayOnce = [&](const char* what, std::string StudentRun::*reason) {
    for (const StudentCheck& r : results) {
      if (r.run.has_value() && !((*r.run).*reason).empty()) {
        // Within the report's 80 columns, as every other line of it.
        for (const std::string& line : wrapWords(what + printableText((*r.run).*reason) + ".", 79))
          out += line + "\n";
        return;
      }
    }
  };
  sayOnce("Программы запущены без песочницы: ", &StudentRun::unsandboxedReason);
  sayOnce("Память и процессы запусков ограничены только на каждый процесс: ",
          &StudentRun::ungroupedReason);
  if (!copied.empty()) {
    out += "Похоже на списанное (не влияет на итог):\n";
    for (const SimilarPair& pair : copied)
      out += "  " + similarityText(pair.similarity) + "  " +
             nameOnTheLine(roster.students[pair.a]) + "  и  " +
             nameOnTheLine(roster.students[pair.b]) + "  — " + confidenceText(pair.confidence) +
             "\n";
  }
  return out;
}

std::string groupCsv(const Roster& roster, const std::vector<StudentCheck>& results,
                     const std::vector<SimilarPair>& copied) {
  const char sep = roster.separator;
  // The roster's own columns first, in its order and under its headings, then
  // the results; a roster of programs has four columns more: how each ran,
  // its time, where, and whose programs are near copies of it. No cell of the
  // results is longer than a spreadsheet's cell shows at a glance.
  constexpr std::size_t kLongestCell = 200;
  const auto cell = [](const std::string& text) { return cutToWidth(text, kLongestCell); };
  const bool programs = namesPrograms(results);
  std::vector<std::string> header = roster.headings;
  header.insert(header.end(), {"итог", "совпало строк", "строк в эталоне", "ошибки",
                               "что исправить", "тот же вывод, что у"});
  // A group checked at a course's parameters says at which, in a column of its own.
  const bool course = std::any_of(results.begin(), results.end(), [](const StudentCheck& r) {
    return !r.params.empty() || !r.found.empty();
  });
  if (course) header.push_back("параметры");
  if (programs)
    header.insert(header.end(), {"запуск", "время, с", "песочница", "похожие программы"});
  // The byte order mark tells a spreadsheet that the text is UTF-8.
  std::string out = "\xEF\xBB\xBF" + csvLine(header, sep);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const StudentCheck& r = results[i];
    const bool checked = r.status != Outcome::CannotCheck;
    std::vector<std::string> fields = s.fields;
    fields.resize(roster.headings.size());
    const std::string fix = !checked                 ? oneLine(r.error)
                            : r.explanations.empty() ? std::string()
                                                     : r.explanations.front();
    fields.insert(fields.end(), {verdictWord(r), checked ? std::to_string(r.matchedRows) : "",
                                 checked ? std::to_string(r.referenceRows) : "",
                                 cell(joined(titled(r.diagnoses), "; ")), cell(fix),
                                 cell(joined(studentNames(roster, r.sameOutputAs), ", "))});
    if (course) fields.push_back(r.found.empty() ? r.params : "вариант не указан: " + r.found);
    if (programs) {
      const bool ran = r.run.has_value() && r.run->ran;
      char seconds[32] = "";
      if (ran) std::snprintf(seconds, sizeof seconds, "%.2f", r.run->seconds);
      fields.insert(fields.end(),
                    {r.run.has_value() ? runEndInRussian(r.run->end) : "", seconds,
                     !ran               ? ""
                     : r.run->sandboxed ? "да"
                                        : cell("без песочницы: " + r.run->unsandboxedReason),
                     cell(nearCopiesText(roster, copied, i, r.nearCopies))});
    }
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
                 {"variant", entryText(s).empty() ? Json() : Json(std::stoi(entryText(s)))},
                 {"params", r.params.empty() ? Json() : Json(r.params)},
                 {"found", r.found.empty() ? Json() : Json(r.found)},
                 {"file", s.file},
                 {"status", exitStatus(r.status)},
                 {"diagnoses", r.diagnoses},
                 {"messages", r.messages}};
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
    Json clusters = Json::array();
    for (const std::vector<std::size_t>& cluster : findClusters(copied, roster.students.size()))
      clusters.push_back(studentNames(roster, cluster));
    json["clusters"] = std::move(clusters);
  }
  return jsonText(json);
}
