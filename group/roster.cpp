// The roster of a group, read from a spreadsheet's CSV.
//
// The CSV reader is this file's own, a small one: fields separated by one
// character, a field in double quotes may hold separators, line ends and ""
// for a quote (as RFC 4180 has it and spreadsheets write it). It reads one
// record at a time and keeps only the students, so that a roster's memory is
// that of its students, whatever else (blank lines, empty fields) it holds.
#include <algorithm>
#include <cctype>
#include <cerrno>

#include "group.h"
#include "text.h"

namespace {

// ---- Records of a CSV file ----

// A record keeps this many fields; those past them are read and let go, so
// that a line of 15 million separators takes no more memory than a short one.
constexpr std::size_t kMaxRecordFields = 256;
// A field in quotes may hold line ends, as a spreadsheet writes a cell with
// several lines; one that runs on over more than this many is a quote left
// open, and the reading goes on at the line after the one it was opened on.
constexpr int kMaxQuotedLineEnds = 8;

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

// The records of a text (UTF-8) one at a time; a line ends in LF, CR LF or a
// lone CR. A quote opens a quoted field only at the field's start (blanks
// before it aside); elsewhere it is a character like any other.
class RecordReader {
 public:
  RecordReader(const std::string& text, char separator) : text_(text), separator_(separator) {}

  // The next record that is more than an empty line into *record (its
  // storage used again); false at the end.
  bool next(Record* record) {
    for (std::size_t end = 0; at_ < text_.size() && (end = lineEnd(at_)) > 0; at_ += end) ++line_;
    if (at_ >= text_.size()) return false;
    record->line = line_;
    record->fields.clear();
    record->unclosedQuote = false;
    for (;;) {  // one field each time round
      Field field;
      std::size_t start = at_;
      while (start < text_.size() && blank(text_[start]) && text_[start] != separator_) ++start;
      if (start < text_.size() && text_[start] == '"') {
        if (!quotedField(start, &field)) {
          // The quote opened on this line is not closed: the field is the
          // rest of the line, and the next line is read as it is.
          record->unclosedQuote = true;
          at_ = start + 1;
          while (at_ < text_.size() && lineEnd(at_) == 0) ++at_;
          field.text = text_.substr(start + 1, at_ - start - 1);
        }
      } else if (const std::size_t end = fieldEnd(at_); end > at_) {
        field.text = trimmed(text_.substr(at_, end - at_));
        at_ = end;
      }
      if (record->fields.size() < kMaxRecordFields) record->fields.push_back(std::move(field));
      if (!record->unclosedQuote && at_ < text_.size() && text_[at_] == separator_) {
        ++at_;
        continue;
      }
      break;
    }
    if (at_ < text_.size()) {
      at_ += lineEnd(at_);
      ++line_;
    }
    return true;
  }

 private:
  // The line end at text_[i], if any: its length, else 0.
  std::size_t lineEnd(std::size_t i) const {
    if (text_[i] == '\n') return 1;
    if (text_[i] == '\r') return text_.compare(i, 2, "\r\n") == 0 ? 2 : 1;
    return 0;
  }

  // Where the field from i ends: at a separator, a line end or the text's end.
  std::size_t fieldEnd(std::size_t i) const {
    while (i < text_.size() && text_[i] != separator_ && lineEnd(i) == 0) ++i;
    return i;
  }

  // The field whose opening quote is at text_[quote], and at_ past it; false,
  // with at_ and line_ as they were, where the quote is not closed.
  bool quotedField(std::size_t quote, Field* field) {
    field->quoted = true;
    std::size_t i = quote + 1;
    int lineEnds = 0;
    for (;;) {
      if (i >= text_.size()) return false;
      if (text_[i] == '"') {
        if (text_.compare(i, 2, "\"\"") == 0) {
          field->text += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      if (const std::size_t end = lineEnd(i); end > 0) {
        if (++lineEnds > kMaxQuotedLineEnds) return false;
        field->text.append(text_, i, end);
        i += end;
        continue;
      }
      field->text += text_[i++];
    }
    line_ += lineEnds;
    // What stands between the closing quote and the separator is kept, but
    // for blanks at its end.
    const std::size_t end = fieldEnd(i);
    std::string tail = text_.substr(i, end - i);
    while (!tail.empty() && blank(tail.back())) tail.pop_back();
    field->text += tail;
    at_ = end;
    return true;
  }

  const std::string& text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
};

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

// The columns a roster must have, then the input column, which it may.
enum RosterColumn {
  kStudentColumn,
  kEntryColumn,
  kFileColumn,
  kRequiredColumnCount,
  kInputColumn = kRequiredColumnCount,
  kFirstParameterColumn,
  kRosterColumnCount = kFirstParameterColumn + 6
};

// The parameter columns in RosterStudent::parameters' order: a, b, rows, N, N0, E.
constexpr const char* kColumnWords[kRosterColumnCount][4] = {
    {"student", "name", "фио", "студент"}, {"entry", "variant", "вариант", nullptr},
    {"file", "output", "файл", nullptr},   {"input", "ввод", "входные данные", nullptr},
    {"a", nullptr, nullptr, nullptr},      {"b", nullptr, nullptr, nullptr},
    {"rows", "строк", "строки", nullptr},  {"n", nullptr, nullptr, nullptr},
    {"n0", nullptr, nullptr, nullptr},     {"e", "eps", nullptr, nullptr},
};

// The field index of each column, from a header record (past any field for a
// column it lacks); false unless it names the three that are required. The
// first field with a column's name is that column.
bool headerColumns(const Record& header, std::size_t (&columns)[kRosterColumnCount]) {
  bool found[kRosterColumnCount] = {};
  std::fill(std::begin(columns), std::end(columns), kMaxRecordFields);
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
  return std::all_of(std::begin(found), std::begin(found) + kRequiredColumnCount,
                     [](bool f) { return f; });
}

// An entry (0 to 55), or any whole number below `limit` as a course numbers its variants.
bool readEntry(const std::string& text, int* entry, int limit = kVariantCount) {
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= limit) return false;
  *entry = value;
  return true;
}

bool absolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // A Windows drive: C:\ or C:/.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

// The student of one record, with what it lacks in student->problem.
RosterStudent studentOf(const Record& record, const std::size_t (&columns)[kRosterColumnCount],
                        const std::string& folder, bool courseNumbering) {
  RosterStudent student;
  student.line = record.line;
  const auto field = [&](RosterColumn c) -> std::string {
    return columns[c] < record.fields.size() ? record.fields[columns[c]].text : std::string();
  };
  student.name = field(kStudentColumn);
  student.file = field(kFileColumn);
  student.input = field(kInputColumn);
  for (int p = 0; p < 6; ++p)
    student.parameters[p] = trimmed(field(static_cast<RosterColumn>(kFirstParameterColumn + p)));
  for (const auto& f : record.fields) student.fields.push_back(f.text);
  const std::string entry = trimmed(field(kEntryColumn));
  const bool entryRead = courseNumbering ? readEntry(entry, &student.variant, 10000)
                                         : readEntry(entry, &student.entry);
  if (!entryRead) student.entry = student.variant = -1;
  if (record.unclosedQuote)
    student.problem = "кавычка, открытая в этой строке, не закрыта";
  else if (trimmed(student.name).empty())
    student.problem = "не указан студент";
  else if (!entryRead && !entry.empty())
    student.problem = "вариант «" + printableText(shortened(entry, 40)) + "» — не номер" +
                      (courseNumbering ? " варианта курса" : " от 0 до 55");
  else if (trimmed(student.file).empty())
    student.problem = "не указан файл";
  else if (trimmed(student.file) == "-")
    student.problem = "вместо файла «-» (стандартный ввод): в списке нужно имя файла";
  else
    student.path = absolutePath(student.file) ? student.file : folder + student.file;
  // A path as a Windows spreadsheet writes it (sources\petrov.cpp) names the
  // same folders everywhere: every system here takes the slash.
  std::replace(student.path.begin(), student.path.end(), '\\', '/');
  return student;
}

// The lines a roster's header is looked for among: the first that are not
// blank, title lines above the header included.
constexpr int kHeaderSearchLines = 10;

}  // namespace

bool parseRoster(const std::string& bytes, const std::string& folder, Roster* roster,
                 std::string* error, bool courseNumbering) {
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
    RecordReader reader(text, separator);
    Record record;
    std::size_t columns[kRosterColumnCount] = {};
    bool header = false;
    for (int lines = 0; !header && lines < kHeaderSearchLines && reader.next(&record);)
      if (!blankRecord(record)) header = headerColumns(record, columns), ++lines;
    if (!header) continue;
    roster->separator = separator;
    for (const auto& f : record.fields) roster->headings.push_back(f.text);
    while (reader.next(&record)) {
      if (blankRecord(record)) continue;
      if (roster->students.size() == kMaxRosterLines) {
        *error = "в списке больше " + std::to_string(kMaxRosterLines) +
                 " строк студентов: это не список группы";
        return false;
      }
      roster->students.push_back(studentOf(record, columns, folder, courseNumbering));
    }
    if (roster->students.empty()) {
      *error = "в списке нет ни одного студента";
      return false;
    }
    return true;
  }
  *error = "в первых " + std::to_string(kHeaderSearchLines) +
           " строках списка нет строки заголовка, которая называет столбцы студента, варианта и "
           "файла (student, entry, file или ФИО, вариант, файл)";
  return false;
}

bool readRoster(const std::string& path, Roster* roster, std::string* error, bool courseNumbering) {
  std::string bytes;
  if (!readRegularFileOr(path, kMaxCheckInput, &bytes, error,
                         "список больше 16 МиБ: это не список группы"))
    return false;
  const std::size_t slash = path.find_last_of("/\\");
  return parseRoster(bytes, slash == std::string::npos ? "" : path.substr(0, slash + 1), roster,
                     error, courseNumbering);
}
