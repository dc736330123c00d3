// A whole group at once: the roster read from a spreadsheet's CSV, every
// student's file checked on all cores exactly as the single check does it,
// and what the group came to.
//
// The CSV reader is this file's own, a small one: fields separated by one
// character, a field in double quotes may hold separators, line ends and ""
// for a quote (as RFC 4180 has it and spreadsheets write it).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "check.h"
#include "text.h"

namespace {

// ---- Records of a CSV file ----

struct Field {
  std::string text;
  bool quoted = false;
};

struct Record {
  int line = 0;  // where it starts
  std::vector<Field> fields;
  bool unclosedQuote = false;
};

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Splits text (UTF-8) into records; a line ends in LF, CR LF or a lone CR.
std::vector<Record> readRecords(const std::string& text, char separator) {
  std::vector<Record> records;
  std::size_t at = 0;
  int line = 1;
  // The line end at text[at], if any: its length, else 0.
  const auto lineEnd = [&text](std::size_t i) -> std::size_t {
    if (text[i] == '\n') return 1;
    if (text[i] == '\r') return text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
    return 0;
  };
  while (at < text.size()) {
    Record record;
    record.line = line;
    for (;;) {  // one field each time round
      Field field;
      std::size_t start = at;
      while (start < text.size() && blank(text[start]) && text[start] != separator) ++start;
      if (start < text.size() && text[start] == '"') {
        field.quoted = true;
        at = start + 1;
        for (;;) {
          if (at >= text.size()) {
            record.unclosedQuote = true;
            break;
          }
          if (text[at] == '"') {
            if (text.compare(at, 2, "\"\"") == 0) {
              field.text += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          if (const std::size_t end = lineEnd(at); end > 0) {
            ++line;
            field.text.append(text, at, end);
            at += end;
            continue;
          }
          field.text += text[at++];
        }
        // What stands between the closing quote and the separator is kept,
        // but for blanks at its end.
        std::string tail;
        while (at < text.size() && text[at] != separator && lineEnd(at) == 0) tail += text[at++];
        while (!tail.empty() && blank(tail.back())) tail.pop_back();
        field.text += tail;
      } else {
        while (at < text.size() && text[at] != separator && lineEnd(at) == 0)
          field.text += text[at++];
        field.text = trimmed(field.text);
      }
      record.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == separator) {
        ++at;
        continue;
      }
      break;
    }
    if (at < text.size()) {
      at += lineEnd(at);
      ++line;
    }
    records.push_back(std::move(record));
  }
  return records;
}

bool blankRecord(const Record& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const Field& f) { return !f.quoted && f.text.empty(); });
}

// ---- The header ----

// Lower case of ASCII and Russian letters, in UTF-8.
std::string lowerCase(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xD0 && i + 1 < text.size()) {
      // А..П (D0 90..9F) to а..п (D0 B0..BF), Р..Я (D0 A0..AF) to р..я (D1
      // 80..8F), Ё (D0 81) to ё (D1 91).
      const auto next = static_cast<unsigned char>(text[++i]);
      if (next >= 0x90 && next <= 0x9F) {
        out += '\xD0';
        out += static_cast<char>(next + 0x20);
      } else if (next >= 0xA0 && next <= 0xAF) {
        out += '\xD1';
        out += static_cast<char>(next - 0x20);
      } else if (next == 0x81) {
        out += "\xD1\x91";
      } else {
        out += static_cast<char>(c);
        out += static_cast<char>(next);
      }
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

enum RosterColumn { kStudentColumn, kEntryColumn, kFileColumn, kRosterColumnCount };

constexpr const char* kColumnWords[kRosterColumnCount][4] = {
    {"student", "name", "фио", "студент"},
    {"entry", "variant", "вариант", nullptr},
    {"file", "output", "файл", nullptr},
};

// The field index of each column, from a header record; false unless it names
// all three. The first field with a column's name is that column.
bool headerColumns(const Record& header, std::size_t (&columns)[kRosterColumnCount]) {
  bool found[kRosterColumnCount] = {};
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string word = lowerCase(trimmed(header.fields[i].text));
    for (int c = 0; c < kRosterColumnCount; ++c) {
      if (found[c]) continue;
      for (const char* name : kColumnWords[c]) {
        if (name != nullptr && word == name) {
          columns[c] = i;
          found[c] = true;
        }
      }
    }
  }
  return std::all_of(std::begin(found), std::end(found), [](bool f) { return f; });
}

bool readEntry(const std::string& text, int* entry) {
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= kVariantCount) return false;
  *entry = value;
  return true;
}

bool absolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // A Windows drive: C:\ or C:/.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

// The student of one record, or why there is none ("" when there is one).
std::string studentOf(const Record& record, const std::size_t (&columns)[kRosterColumnCount],
                      const std::string& folder, RosterStudent* student) {
  if (record.unclosedQuote) return "кавычка, открытая здесь, не закрыта до конца списка";
  const auto field = [&](RosterColumn c) -> std::string {
    return columns[c] < record.fields.size() ? record.fields[columns[c]].text : std::string();
  };
  student->line = record.line;
  student->name = field(kStudentColumn);
  if (trimmed(student->name).empty()) return "не указан студент";
  const std::string entry = trimmed(field(kEntryColumn));
  if (entry.empty()) return "не указан вариант";
  if (!readEntry(entry, &student->entry))
    return "вариант «" + printableText(shortened(entry, 40)) + "» — не номер от 0 до 55";
  student->file = field(kFileColumn);
  if (trimmed(student->file).empty()) return "не указан файл";
  student->path = absolutePath(student->file) ? student->file : folder + student->file;
  return "";
}

}  // namespace

bool parseRoster(const std::string& bytes, const std::string& folder, Roster* roster,
                 std::string* error) {
  *roster = Roster{};
  if (bytes.empty()) {
    *error = "список пуст";
    return false;
  }
  TextEncoding encoding = TextEncoding::Utf8;
  const std::string text = decodeStudentText(bytes, &encoding);
  if (text.find('\0') != std::string::npos) {
    *error = "список — не текст (в нём есть нулевые байты)";
    return false;
  }
  for (const char separator : {';', ',', '\t'}) {
    const std::vector<Record> records = readRecords(text, separator);
    const auto header = std::find_if(records.begin(), records.end(),
                                     [](const Record& r) { return !blankRecord(r); });
    std::size_t columns[kRosterColumnCount] = {};
    if (header == records.end() || !headerColumns(*header, columns)) continue;
    roster->separator = separator;
    for (auto record = header + 1; record != records.end(); ++record) {
      if (blankRecord(*record)) continue;
      RosterStudent student;
      const std::string problem = studentOf(*record, columns, folder, &student);
      if (problem.empty())
        roster->students.push_back(std::move(student));
      else
        roster->skipped.push_back({record->line, problem});
    }
    if (roster->students.empty()) {
      *error = "в списке нет ни одного студента";
      return false;
    }
    return true;
  }
  *error =
      "в списке нет строки заголовка, которая называет столбцы студента, варианта и файла "
      "(student, entry, file или ФИО, вариант, файл)";
  return false;
}

bool readRoster(const std::string& path, Roster* roster, std::string* error) {
  std::string bytes;
  if (!readStudentFile(path, &bytes, error)) return false;
  const std::size_t slash = path == "-" ? std::string::npos : path.find_last_of("/\\");
  return parseRoster(bytes, slash == std::string::npos ? "" : path.substr(0, slash + 1), roster,
                     error);
}

StudentCheck studentCheckOf(const FileCheck& checked) {
  StudentCheck result;
  result.status = checked.status;
  result.error = checked.error;
  if (checked.status == Outcome::CannotCheck) return result;
  result.matchedRows = checked.report.matchedRows;
  result.referenceRows = checked.report.referenceRows;
  result.doubleTable = checked.status == Outcome::Match && checked.report.doubleValues > 0;
  for (const Diagnosis& d : checked.report.diagnoses)
    result.diagnoses.push_back(mistakeName(d.mistake));
  return result;
}

std::vector<StudentCheck> checkGroup(const Roster& roster, unsigned threads,
                                     const std::function<void(std::size_t done)>& progress) {
  const std::size_t count = roster.students.size();
  std::vector<StudentCheck> results(count);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  std::atomic<std::size_t> next = 0;
  std::mutex progressMutex;
  std::size_t done = 0;
  // Each worker takes the next student until none is left; a result goes to
  // its student's place, so the order is the roster's whatever finishes first.
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      const RosterStudent& student = roster.students[i];
      results[i] = studentCheckOf(checkFile(student.entry, student.path));
      if (progress) {
        const std::lock_guard<std::mutex> lock(progressMutex);
        progress(++done);
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are do the work
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
  return results;
}

GroupSummary summarizeGroup(const std::vector<StudentCheck>& results) {
  GroupSummary summary;
  std::map<std::string, int> counts;
  for (const StudentCheck& r : results) {
    ++summary.students;
    if (r.status == Outcome::Match) ++summary.passed;
    if (r.status == Outcome::CannotCheck) ++summary.notChecked;
    for (const std::string& name : r.diagnoses) ++counts[name];
  }
  summary.mistakes.assign(counts.begin(), counts.end());
  std::stable_sort(summary.mistakes.begin(), summary.mistakes.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return summary;
}

Outcome groupStatus(const Roster& roster, const std::vector<StudentCheck>& results) {
  if (!roster.skipped.empty()) return Outcome::Differs;
  return std::any_of(results.begin(), results.end(),
                     [](const StudentCheck& r) { return r.status != Outcome::Match; })
             ? Outcome::Differs
             : Outcome::Match;
}
