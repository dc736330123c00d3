// The course file: the course's variants, each a catalogue entry with the
// course's parameters, read from a small CSV file a spreadsheet writes.
//
// A course file is a few dozen short lines, so its reader is simple: one
// line is one record, a field in double quotes may hold the separator and ""
// for a quote.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "course.h"
#include "text.h"

namespace {

// Turns the bytes of a CSV course file into a checked Course or a single error message. The text
// is brought to UTF-8 and cut into lines, the header line settles the separator and the meaning of
// the columns, and each later non-blank line becomes a variant or the one row of defaults. The
// parameters as a whole are checked only after the last line, because the defaults may stand below
// the variants that use them. The result is built in a local Course and moved out at the end, so a
// failure leaves the caller's course as it was.
constexpr std::size_t kMaxCourseBytes = 1u << 20;

// From kFirstParameterColumn on, the columns must keep the order of kParameters, since column c is
// stored through kParameters[c - 2]: rows, column 4, goes with kParameters[2].
enum CourseColumn { kVariantColumn, kEntryColumn, kFirstParameterColumn, kCourseColumnCount = 8 };

// Each column's names, as a header may spell them (letter case aside for the
// Latin ones, which are compared in lower case).
const std::vector<std::string> kColumnWords[kCourseColumnCount] = {
    {"variant", "вариант", "Вариант", "ВАРИАНТ", "номер", "Номер"},
    {"entry", "catalogue", "каталог", "Каталог", "КАТАЛОГ", "функция", "Функция"},
    {"a"},
    {"b"},
    {"rows", "строк", "Строк", "строки", "Строки", "СТРОК"},
    {"n"},
    {"n0"},
    {"e", "eps", "epsilon"},
};

std::string trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(begin, end - begin));
}

// Splits one line in a single pass, with quoted telling whether a separator is text or ends the
// field. For 1;"a;b";"say ""x""" the fields are 1, a;b and say "x". Blanks at a field's ends are
// dropped even where they stood inside the quotes.
std::vector<std::string> fields(std::string_view line, char separator) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  // The index runs one past the end so that the last field is pushed too: an empty line gives one
  // empty field, and "a;" gives two.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || (!quoted && line[i] == separator)) {
      out.push_back(trimmed(field));
      field.clear();
    } else if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (line[i] == '"' && (quoted || trimmed(field).empty())) {
      // A quote opens a quoted part only where nothing but blanks came before it in the field, and
      // those blanks are dropped; in 5"x the quote is an ordinary character.
      quoted = !quoted;
      if (quoted) field.clear();
    } else {
      field += line[i];
    }
  }
  return out;
}

// Ends a line at LF, CR or CRLF and keeps the empty ones, so that an index plus one is the line
// number a person sees in an editor.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      out.push_back(text.substr(start, i - start));
      // CRLF is one line end: without this step each such line would be followed by an empty one
      // and the reported numbers would double.
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return out;
}

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Matches the heading both lowered and as written; -1 means a column the course does not know,
// which parseCourse passes over.
int columnOf(const std::string& heading) {
  const std::string lower = asciiLower(heading);
  for (int c = 0; c < kCourseColumnCount; ++c)
    for (const std::string& word : kColumnWords[c])
      if (lower == word || heading == word) return c;
  return -1;
}

// The name a message gives a column; a column that is neither variant nor entry must be a
// parameter's, or the index into kParameters would be out of range.
std::string fieldName(int column) {
  if (column == kVariantColumn) return "вариант";
  if (column == kEntryColumn) return "каталог";
  return parameterName(kParameters[column - kFirstParameterColumn]);
}

}  // namespace

bool parseCourse(const std::string& bytes, Course* course, std::string* error) {
  // A byte order mark left in place would stick to the first heading, which would then match no
  // column.
  std::string text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
  // Text that is not valid UTF-8 is taken for Windows-1251, so this has to come before any heading
  // is compared.
  if (!isValidUtf8(text)) text = cp1251ToUtf8(text);
  const std::vector<std::string> all = lines(text);
  std::size_t header = 0;
  while (header < all.size() && trimmed(all[header]).empty()) ++header;
  if (header == all.size()) {
    *error = "файл курса пуст";
    return false;
  }
  // The separator is the one the header line holds more of.
  const char separator = std::count(all[header].begin(), all[header].end(), ';') >=
                                 std::count(all[header].begin(), all[header].end(), ',')
                             ? ';'
                             : ',';
  std::vector<int> columns;
  bool found[kCourseColumnCount] = {};
  for (const std::string& heading : fields(all[header], separator)) {
    const int c = columnOf(heading);
    // A repeated heading gets -1 like an unknown one, so the first column of a name wins and a
    // later one cannot overwrite its cells.
    columns.push_back(c >= 0 && !found[c] ? c : -1);
    if (c >= 0) found[c] = true;
  }
  if (!found[kVariantColumn] || !found[kEntryColumn]) {
    *error = "строка " + std::to_string(header + 1) +
             ": в заголовке нужны столбцы variant (вариант) и entry (каталог)";
    return false;
  }
  Course read;
  bool defaults = false;
  for (std::size_t l = header + 1; l < all.size(); ++l) {
    if (trimmed(all[l]).empty()) continue;
    const int lineNumber = static_cast<int>(l + 1);
    // Writes the message for this line and returns false, so that a check can report and leave in
    // one statement.
    const auto fail = [&](int column, const std::string& why) {
      *error =
          "строка " + std::to_string(lineNumber) + ", поле «" + fieldName(column) + "»: " + why;
      return false;
    };
    const std::vector<std::string> values = fields(all[l], separator);
    std::string cell[kCourseColumnCount];
    // A short line leaves its last cells empty and a long line's extra fields are ignored.
    for (std::size_t i = 0; i < values.size() && i < columns.size(); ++i)
      if (columns[i] >= 0) cell[columns[i]] = values[i];
    // The row of defaults may have anything in its entry column: the cell is read only for a
    // variant.
    const bool isDefault = cell[kVariantColumn].empty() || cell[kVariantColumn] == "*";
    CourseVariant variant;
    variant.line = lineNumber;
    if (!isDefault) {
      if (!parseWholeValue(cell[kVariantColumn], &variant.variant) || variant.variant < 0)
        return fail(kVariantColumn,
                    "номер варианта — целое число от 0, а не '" + cell[kVariantColumn] + "'");
      // Compared as numbers, so 07 after 7 is a duplicate as well.
      if (findVariant(read, variant.variant) != nullptr)
        return fail(kVariantColumn, "вариант " + cell[kVariantColumn] + " уже описан выше");
      if (!parseWholeValue(cell[kEntryColumn], &variant.entry) || variant.entry < 0 ||
          variant.entry >= kVariantCount)
        return fail(kEntryColumn,
                    "номер в каталоге — от 0 до 55, а не '" + cell[kEntryColumn] + "'");
    } else if (defaults) {
      return fail(kVariantColumn, "строка умолчаний («*» или пустой вариант) уже была выше");
    }
    // Bound to the Course itself or to this line's variant, so the loop below fills either one
    // without a copy. An empty cell sets nothing, and the value beneath it shows through later.
    ParameterChanges& changes = isDefault ? read.defaults : variant.changes;
    for (int c = kFirstParameterColumn; c < kCourseColumnCount; ++c) {
      std::string why;
      if (!cell[c].empty() &&
          !setParameter(kParameters[c - kFirstParameterColumn], cell[c], &changes, &why))
        return fail(c, why);
    }
    if (isDefault) {
      defaults = true;
      continue;
    }
    if (read.variants.size() == kMaxCourseVariants) {
      *error = "в файле курса больше " + std::to_string(kMaxCourseVariants) + " вариантов";
      return false;
    }
    read.variants.push_back(variant);
  }
  if (read.variants.empty()) {
    *error = "в файле курса нет ни одного варианта под заголовком";
    return false;
  }
  // Every variant's parameters must make a table: the file is wrong where not.
  for (const CourseVariant& v : read.variants) {
    // The check runs on the merged parameters, since a variant's own cells may be fine and still
    // not go with the defaults or with its entry.
    const std::string problem = parameterProblem(variantParams(read, v));
    if (!problem.empty()) {
      *error = "строка " + std::to_string(v.line) + " (вариант " + std::to_string(v.variant) +
               "): " + problem;
      return false;
    }
  }
  *course = std::move(read);
  return true;
}

bool readCourse(const std::string& path, Course* course, std::string* error) {
  std::string bytes;
  if (!readRegularFileOr(path, kMaxCourseBytes, &bytes, error,
                         "файл курса больше 1 МиБ: это не файл курса"))
    return false;
  return parseCourse(bytes, course, error);
}

// The pointer leads into course.variants and holds only until that vector changes; nullptr means
// there is no such variant.
const CourseVariant* findVariant(const Course& course, int variant) {
  for (const CourseVariant& v : course.variants)
    if (v.variant == variant) return &v;
  return nullptr;
}

// The entry's own parameters lie at the bottom, the course's defaults over them and the variant's
// cells on top.
TableParams variantParams(const Course& course, const CourseVariant& variant) {
  return changedParams(variant.entry, course.defaults, variant.changes);
}
