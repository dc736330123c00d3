// The course site's grading worksheet: read, its Grade and Feedback comments
// filled, written back in its own bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "coursesite.h"
#include "csv_ranges.h"
#include "text.h"

namespace {

// The worksheet's columns, each found by what its heading starts with (in
// comparableName's form), in the site's three languages.
enum Column { kIdentifier, kFullName, kGrade, kMaximum, kChangeable, kFeedback, kColumnCount };

// One wording of a column's heading; several entries may lead to the same column.
struct Heading {
  Column column;
  const char* start;
  // Needed for "grade", which "grade can be changed" also starts with: by prefix alone, that
  // column could be taken for the grades.
  bool whole;  // the heading is the word itself, not only starts with it
};
constexpr Heading kHeadings[] = {
    {kIdentifier, "identifier", false},
    {kIdentifier, "идентификатор", false},
    {kIdentifier, "ідентифікатор", false},
    {kFullName, "full name", false},
    {kFullName, "полное имя", false},
    {kFullName, "повне ім'я", false},
    {kFullName, "фио", true},
    {kGrade, "grade", true},
    {kGrade, "оценка", true},
    {kGrade, "оцінка", true},
    {kMaximum, "maximum grade", false},
    {kMaximum, "максимальная оценка", false},
    {kMaximum, "максимальна оцінка", false},
    {kChangeable, "grade can be changed", false},
    {kChangeable, "оценка может быть изменена", false},
    {kChangeable, "оцінка може бути змінена", false},
    {kFeedback, "feedback comments", false},
    {kFeedback, "отзыв", false},
    {kFeedback, "відгук", false},
    {kFeedback, "коментар", false},
    {kFeedback, "комментари", false},
};

constexpr int kHeaderSearchRecords = 10;
constexpr std::size_t kMaxWorksheetRecords = 20000;

bool headingIs(const std::string& heading, const Heading& h) {
  const std::string_view start(h.start);
  return h.whole ? heading == start : heading.compare(0, start.size(), start) == 0;
}

// Reads a number with either decimal sign, blanks dropped: "1 000,50" becomes "1000.50". A text
// with anything else in it, an empty one, or one with two points such as "1,000.50" is no number,
// and for a maximum that makes the row's grade unchangeable.
std::optional<double> number(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) return std::nullopt;
    digits += c == ',' ? '.' : c;
  }
  if (digits.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool saysNo(const std::string& text) {
  const std::string word = comparableName(text);
  return word == "no" || word == "нет" || word == "ні" || word == "0" || word == "false";
}

// The text of the file as UTF-8, for reading its fields.
std::string decoded(const Worksheet& w, const std::string& field) {
  return w.cp1251 ? cp1251ToUtf8(field) : field;
}

}  // namespace

// Tries each separator until one gives a header with both needed columns, then reads the rows
// after it. The bytes are kept as they came and fields are decoded one by one, so the ranges
// stored for filledWorksheet are offsets into the original file, not into a converted text.
bool parseWorksheet(std::string bytes, Worksheet* worksheet, std::string* error) {
  *worksheet = Worksheet{};
  bool bigEndian = false;
  if (bytes.empty()) {
    *error = "ведомость пуста";
    return false;
  }
  if (isUtf16(bytes, &bigEndian)) {
    *error = "ведомость в UTF-16: сохраните её как CSV (UTF-8 или Windows-1251)";
    return false;
  }
  if (bytes.find('\0') != std::string::npos) {
    *error = "ведомость — не текст (в ней нулевые байты)";
    return false;
  }
  Worksheet& w = *worksheet;
  // The bytes move to their final place before the view is taken, since the reader and all ranges
  // refer to this string.
  w.bytes = std::move(bytes);
  w.cp1251 = !isValidUtf8(w.bytes);
  const std::string_view text(w.bytes);
  for (const char separator : {',', ';', '\t'}) {
    CsvReader reader(text, separator);
    CsvRecord record;
    std::vector<CsvRecord> records;
    std::size_t columns[kColumnCount];
    bool header = false;
    while (!header && records.size() < kHeaderSearchRecords && reader.next(&record)) {
      std::fill(std::begin(columns), std::end(columns), SIZE_MAX);
      for (std::size_t i = 0; i < record.fields.size(); ++i) {
        std::string heading = comparableName(decoded(w, csvText(text, record.fields[i])));
        // The byte order mark stays in the kept bytes, to be written back, and is cut only from
        // this copy of the heading.
        if (heading.compare(0, 3, "\xEF\xBB\xBF") == 0) heading.erase(0, 3);
        for (const Heading& h : kHeadings)
          if (columns[h.column] == SIZE_MAX && headingIs(heading, h)) columns[h.column] = i;
      }
      header = columns[kIdentifier] != SIZE_MAX && columns[kGrade] != SIZE_MAX;
      // Records up to and including the header are kept too, so that a position in this vector is
      // the record's position in the file.
      records.push_back(record);
    }
    if (!header) continue;
    w.separator = separator;
    w.gradeColumn = columns[kGrade];
    w.hasFeedback = columns[kFeedback] != SIZE_MAX;
    w.feedbackColumn = columns[kFeedback];
    while (reader.next(&record)) {
      if (records.size() == kMaxWorksheetRecords) {
        *error = "в ведомости больше " + std::to_string(kMaxWorksheetRecords) + " строк";
        return false;
      }
      // Such a quote swallows all the lines after it into one field, so the students in them would
      // be lost without a word.
      if (record.unclosedQuote) {
        *error = "строка " + std::to_string(record.line) + ": кавычка не закрыта до конца файла";
        return false;
      }
      // Stored before the test for a participant number: a record that gives no row must still
      // take its place, or the record numbers of later rows would be off.
      records.push_back(record);
      const auto field = [&](Column c) {
        return columns[c] == SIZE_MAX ? std::string()
                                      : decoded(w, csvFieldOf(text, record, columns[c]));
      };
      WorksheetRow row;
      row.record = records.size() - 1;
      row.line = record.line;
      row.participant = trailingDigits(field(kIdentifier));
      if (row.participant.empty()) continue;  // a blank line, a line of notes
      row.name = field(kFullName);
      row.grade = field(kGrade);
      row.maximum = number(field(kMaximum));
      // A maximum that is no number is a scale's, whose grades are words.
      row.gradeChangeable = (columns[kChangeable] == SIZE_MAX || !saysNo(field(kChangeable))) &&
                            (columns[kMaximum] == SIZE_MAX || row.maximum.has_value());
      // One maximum written with a comma, such as "100,00", sets the sign for every grade written
      // to the sheet.
      if (row.maximum && field(kMaximum).find(',') != std::string::npos) w.decimalPoint = ',';
      w.rows.push_back(std::move(row));
    }
    for (const CsvRecord& r : records) {
      std::vector<Worksheet::Field> fields;
      for (const CsvRange& f : r.fields) fields.push_back({f.begin, f.end});
      w.records.push_back(std::move(fields));
      w.recordEnds.push_back(r.end);
    }
    if (w.rows.empty()) {
      *error = "в ведомости нет ни одной строки студента (с номером участника)";
      return false;
    }
    return true;
  }
  *error = "в первых " + std::to_string(kHeaderSearchRecords) +
           " строках ведомости нет заголовка со столбцами Identifier и Grade (Идентификатор и "
           "Оценка)";
  return false;
}

// Collects the new fields first, then copies the original bytes and puts each new text in place of
// the old range. Whatever no mark touches, line ends and quoting included, passes through
// unchanged.
std::string filledWorksheet(const Worksheet& w,
                            const std::vector<std::optional<WorksheetMark>>& marks) {
  // The new text of each changed field, by its record and column.
  std::vector<std::vector<std::pair<std::size_t, std::string>>> changes(w.records.size());
  // The quoting comes after the choice of decimal sign, so a grade "7,5" in a sheet separated by
  // commas is written in quotes and stays one field.
  const auto encoded = [&w](const std::string& text) {
    return csvQuoted(w.cp1251 ? utf8ToCp1251(text) : text, w.separator);
  };
  for (std::size_t i = 0; i < w.rows.size() && i < marks.size(); ++i) {
    if (!marks[i]) continue;
    const WorksheetRow& row = w.rows[i];
    if (marks[i]->grade && row.gradeChangeable) {
      // Grades are held between 0 and the row's maximum: 12 with a maximum of 10 is written as 10.
      double grade = std::max(0.0, *marks[i]->grade);
      if (row.maximum) grade = std::min(grade, *row.maximum);
      changes[row.record].emplace_back(w.gradeColumn, encoded(gradeText(grade, w.decimalPoint)));
    }
    // Feedback does not depend on gradeChangeable, so a row that keeps its grade still gets it. An
    // empty feedback in a mark replaces the text that was there.
    if (w.hasFeedback)
      changes[row.record].emplace_back(w.feedbackColumn, encoded(marks[i]->feedback));
  }
  std::string out;
  std::size_t copied = 0;  // the bytes of w.bytes up to here are in out
  for (std::size_t r = 0; r < w.records.size(); ++r) {
    if (changes[r].empty()) continue;
    // Sorted by column because the copying only goes forward: the grade may stand after the
    // feedback in the sheet, and a field before copied would make the length below wrap around.
    std::sort(changes[r].begin(), changes[r].end());
    const std::vector<Worksheet::Field>& fields = w.records[r];
    std::size_t have = fields.size();
    for (const auto& [column, text] : changes[r]) {
      if (column < fields.size()) {
        // The range includes the old quotes, so they go with the old text, and the new one brings
        // its own where it needs them.
        out.append(w.bytes, copied, fields[column].begin - copied);
        out += text;
        copied = fields[column].end;
      } else {
        // A short record: empty fields up to the column, then the text.
        out.append(w.bytes, copied, w.recordEnds[r] - copied);
        copied = w.recordEnds[r];
        // With 2 fields and column 4, three separators are added and the text lands in the fifth
        // field. have keeps its value for the record's next change, so a later column adds only
        // the separators still lacking.
        for (; have <= column; ++have) out += w.separator;
        out += text;
      }
    }
  }
  // The rest of the file after the last change; with no changes at all, this is the whole file.
  out.append(w.bytes, copied, std::string::npos);
  return out;
}

std::optional<std::size_t> worksheetRowOf(const Worksheet& w, const std::string& participant,
                                          const std::string& name) {
  // Every row has its number: a student with one is found by it alone.
  if (!participant.empty()) {
    for (std::size_t i = 0; i < w.rows.size(); ++i)
      if (w.rows[i].participant == participant) return i;
    // A number that no row has ends the search without trying the name, so that a namesake's row
    // is not taken.
    return std::nullopt;
  }
  const std::string wanted = comparableName(name);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    if (comparableName(w.rows[i].name) != wanted) continue;
    // With no number to tell them apart, no row is better than the wrong student's.
    if (found) return std::nullopt;  // two students of one name
    found = i;
  }
  return found;
}
