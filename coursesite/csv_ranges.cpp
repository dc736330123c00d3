// The byte-range CSV reader.
#include "csv_ranges.h"

namespace {
// Bounds the ranges kept for one record, however many separators it has. A column found by its
// heading is an index into these ranges, so it lies below this number.
constexpr std::size_t kMaxCsvFields = 512;
}  // namespace

// The length of the line end at i: 2 for CR LF, 1 for a lone LF or CR, 0 for any other character.
// Taking CR LF as one keeps it from counting as two lines; i must lie inside the text.
std::size_t CsvReader::lineEnd(std::size_t i) const {
  if (text_[i] == '\n') return 1;
  if (text_[i] == '\r') return text_.compare(i, 2, "\r\n") == 0 ? 2 : 1;
  return 0;
}

// Takes fields from at_ until one is not followed by a separator, then steps over the line end,
// which stays outside record->end. In "a;b\n" with ';' the fields are bytes 0 to 1 and 2 to 3, end
// is 3, and the next call starts at 4.
bool CsvReader::next(CsvRecord* record) {
  if (at_ >= text_.size()) return false;
  record->line = line_;
  record->fields.clear();
  record->unclosedQuote = false;
  for (;;) {
    CsvRange field{at_, at_};
    std::size_t i = at_;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t') && text_[i] != separator_) ++i;
    if (i < text_.size() && text_[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text_.size()) {
          record->unclosedQuote = true;
          break;
        }
        if (text_[i] == '"') {
          if (text_.compare(i, 2, "\"\"") == 0) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // A line end inside quotes belongs to the field, yet it still counts, so that the next
        // record's line number matches the file.
        if (const std::size_t end = lineEnd(i); end > 0) {
          ++line_;
          i += end;
          continue;
        }
        ++i;
      }
    }
    while (i < text_.size() && text_[i] != separator_ && lineEnd(i) == 0) ++i;
    field.end = i;
    // Fields past these are part of the record's bytes, and not looked at.
    if (record->fields.size() < kMaxCsvFields) record->fields.push_back(field);
    at_ = i;
    // A separator always opens another field, even at the end of the text: "a," is two fields, the
    // second empty.
    if (at_ < text_.size() && text_[at_] == separator_) {
      ++at_;
      continue;
    }
    break;
  }
  record->end = at_;
  if (at_ < text_.size()) {
    at_ += lineEnd(at_);
    ++line_;
  }
  return true;
}

std::string csvText(std::string_view text, CsvRange field) {
  std::string_view raw = text.substr(field.begin, field.end - field.begin);
  std::size_t begin = 0, end = raw.size();
  while (begin < end && (raw[begin] == ' ' || raw[begin] == '\t')) ++begin;
  while (end > begin && (raw[end - 1] == ' ' || raw[end - 1] == '\t')) --end;
  raw = raw.substr(begin, end - begin);
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  std::string out;
  std::size_t i = 1;
  for (; i < raw.size(); ++i) {
    if (raw[i] != '"') {
      out += raw[i];
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      break;
    }
  }
  // What follows the closing quote is kept, as spreadsheets keep it.
  if (i + 1 < raw.size()) out.append(raw.substr(i + 1));
  return out;
}

std::string csvQuoted(std::string_view text, char separator) {
  // Spaces at the ends need quotes because csvText would trim them from a bare field.
  const bool plain =
      text.find_first_of(std::string("\"\r\n") + separator) == std::string_view::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvFieldOf(std::string_view text, const CsvRecord& record, std::size_t column) {
  return column < record.fields.size() ? csvText(text, record.fields[column]) : std::string();
}

std::string trailingDigits(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::size_t begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  return text.substr(begin, end - begin);
}
