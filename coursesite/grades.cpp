// The teacher's grading rule, the plain gradebook, and the list of the
// students' variants.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "coursesite.h"
#include "csv_ranges.h"
#include "text.h"

// Turns a teacher's rule into numbers and a checked result into a grade, writes grades as text and
// as CSV, and finds a student's variant in a list. A rule text passes through parseGradeRule, and
// gradeOf applies the result to one student; gradeText makes the digits, which gradebookCsv uses
// for lines that have a grade. Separately, parseVariantList turns a file into lines kept in file
// order, and variantOf searches them by number and then by name. Nothing is remembered between
// calls, and a parser that fails returns false with the reason in *error.
bool parseGradeRule(std::string_view text, GradeRule* rule, std::string* error) {
  *rule = GradeRule{};
  if (text.empty()) {
    *error = "пустое правило оценки (например, pass=10,fail=0 или row=1)";
    return false;
  }
  // The bound is <= so that an empty part after a last comma is looked at too: "pass=10," ends in
  // a part without a key, which is refused. For "pass=10,fail=0", 14 characters long, at goes 0,
  // 8, 15 and the loop ends.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view part = text.substr(at, comma - at);
    at = comma + 1;
    const std::size_t equals = part.find('=');
    const std::string key(part.substr(0, equals == std::string_view::npos ? part.size() : equals));
    const std::string value(equals == std::string_view::npos ? "" : part.substr(equals + 1));
    // A key given twice writes the same slot, so the last one counts: "row=1,row=2" leaves 2.
    std::optional<double>* slot = key == "pass"   ? &rule->pass
                                  : key == "fail" ? &rule->fail
                                  : key == "row"  ? &rule->perRow
                                                  : nullptr;
    if (slot == nullptr) {
      *error = "в правиле оценки «" + printableText(part) + "»: известны pass=, fail= и row=";
      return false;
    }
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so a number counts only if it reaches the
    // end of the value: "10x" is refused. It also reads "inf" and "nan", which isfinite turns
    // away.
    if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number) ||
        number < 0 || number > 1e6) {
      *error = "в правиле оценки «" + printableText(part) + "»: нужно число от 0 (через точку)";
      return false;
    }
    *slot = number;
  }
  return true;
}

// The order of the tests is the rule's priority. With "row=1,pass=12" a student who passed gets 12
// and one who failed with 5 matched rows gets 5. Where row= is given, fail= is not reached; a pass
// under a rule of fail= alone has no grade.
std::optional<double> gradeOf(const GradeRule& rule, bool passed, int matchedRows) {
  if (passed && rule.pass) return rule.pass;
  if (rule.perRow) return *rule.perRow * matchedRows;
  if (!passed) return rule.fail;
  return std::nullopt;
}

std::string gradeText(double grade, char decimalPoint) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", std::round(grade * 100) / 100);
  // The two decimals are always there at first, so the zeros taken off stop at the point and never
  // reach the whole part: "7.50" becomes "7.5", and "100.00" becomes "100." and then "100".
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  for (char& c : out)
    if (c == '.') c = decimalPoint;
  return out;
}

std::string gradebookCsv(const std::vector<GradebookLine>& lines) {
  const auto line = [](std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& field : fields) {
      if (!out.empty()) out += ',';
      out += csvQuoted(field, ',');
    }
    return out + "\r\n";
  };
  // The byte order mark lets spreadsheets recognise the Cyrillic text as UTF-8.
  std::string out = "\xEF\xBB\xBF" + line({"студент", "номер участника", "оценка", "отзыв"});
  for (const GradebookLine& l : lines)
    out += line({l.student, l.participant, l.grade ? gradeText(*l.grade, '.') : "", l.feedback});
  return out;
}

namespace {

enum VariantColumn { kName, kVariant, kParticipant, kVariantColumnCount };
// Headings are compared whole after comparableName, so these words must be in its form: lower
// case, single blanks, a plain apostrophe. Unfilled places are nullptr and are skipped.
constexpr const char* kVariantWords[kVariantColumnCount][8] = {
    {"student", "name", "full name", "фио", "студент", "полное имя", "повне ім'я", "піб"},
    {"entry", "variant", "вариант", "варіант", nullptr, nullptr, nullptr},
    {"participant", "identifier", "номер", "участник", "идентификатор", "ідентифікатор", "учасник"},
};
constexpr std::size_t kMaxVariantLines = 5000;

}  // namespace

bool parseVariantList(std::string bytes, std::vector<VariantLine>* lines, std::string* error) {
  lines->clear();
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  bool bigEndian = false;
  const std::string text = isUtf16(bytes, &bigEndian) ? utf16ToUtf8(bytes)
                           : isValidUtf8(bytes)       ? bytes
                                                      : cp1251ToUtf8(bytes);
  // The separator is found by trial, each from the start of the text: "ФИО,вариант" read with ';'
  // is one field that fits no word, so the next separator is tried.
  for (const char separator : {';', ',', '\t'}) {
    CsvReader reader(text, separator);
    CsvRecord record;
    std::size_t columns[kVariantColumnCount];
    bool header = false;
    for (int n = 0; !header && n < 10 && reader.next(&record); ++n) {
      // Cleared for each record, so that the columns of a header all come from one record and not
      // from notes above it.
      std::fill(std::begin(columns), std::end(columns), SIZE_MAX);
      for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const std::string word = comparableName(csvText(text, record.fields[i]));
        for (int c = 0; c < kVariantColumnCount; ++c)
          for (const char* name : kVariantWords[c])
            if (name != nullptr && columns[c] == SIZE_MAX && word == name) columns[c] = i;
      }
      header = columns[kVariant] != SIZE_MAX &&
               (columns[kName] != SIZE_MAX || columns[kParticipant] != SIZE_MAX);
    }
    if (!header) continue;
    while (reader.next(&record)) {
      const auto field = [&](VariantColumn c) {
        return columns[c] == SIZE_MAX ? std::string() : csvFieldOf(text, record, columns[c]);
      };
      VariantLine line{record.line, field(kName), trailingDigits(field(kParticipant)),
                       field(kVariant)};
      if (line.name.empty() && line.participant.empty() && line.variant.empty()) continue;
      if (lines->size() == kMaxVariantLines) {
        *error = "в списке больше " + std::to_string(kMaxVariantLines) + " строк";
        return false;
      }
      lines->push_back(std::move(line));
    }
    return true;
  }
  *error =
      "в первых 10 строках списка нет заголовка со столбцами студента и варианта (ФИО и "
      "вариант, или номер участника и вариант)";
  return false;
}

std::optional<std::string> variantOf(const std::vector<VariantLine>& lines,
                                     const std::string& participant, const std::string& name,
                                     std::string* why) {
  if (!participant.empty()) {
    for (const VariantLine& line : lines)
      if (line.participant == participant) return line.variant;
  }
  const std::string wanted = comparableName(name);
  const VariantLine* found = nullptr;
  for (const VariantLine& line : lines) {
    // A namesake with another participant number is someone else.
    if (!participant.empty() && !line.participant.empty()) continue;
    if (comparableName(line.name) != wanted) continue;
    // Lines that repeat a name with the same variant do not conflict; only differing variants
    // leave the choice open.
    if (found != nullptr && found->variant != line.variant) {
      *why = "в списке вариантов два студента с этим именем (строки " +
             std::to_string(found->line) + " и " + std::to_string(line.line) +
             "), а номера участника нет";
      return std::nullopt;
    }
    found = &line;
  }
  if (found != nullptr) return found->variant;
  *why = kNotInVariantList;
  return std::nullopt;
}
