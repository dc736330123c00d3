// The CSV reading that the worksheet and the list of variants share: records
// as byte ranges of the text, so that a record can be written back byte for
// byte but for the fields that change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRange {
  std::size_t begin = 0, end = 0;  // the field's bytes, its quotes included
};

struct CsvRecord {
  int line = 0;         // where it starts, from 1
  std::size_t end = 0;  // where it ends, before its line end
  std::vector<CsvRange> fields;
  bool unclosedQuote = false;  // a quote opened in it runs to the end of the text
};

// The records of a text, one at a time: fields separated by one character, a
// field in double quotes may hold separators, line ends and "" for a quote;
// a line ends in LF, CR LF or CR. Blank lines are records of one empty field.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}
  bool next(CsvRecord* record);

 private:
  std::size_t lineEnd(std::size_t i) const;
  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// A field's text: quotes taken off and "" made ", blanks at the ends of an
// unquoted field dropped.
std::string csvText(std::string_view text, CsvRange field);

// A field as a CSV writes it: in quotes where it holds the separator, a
// quote, a line end, or blanks at an end.
std::string csvQuoted(std::string_view text, char separator);

// The field of a record, or "" past its last.
std::string csvFieldOf(std::string_view text, const CsvRecord& record, std::size_t column);

// The digits a text ends in, blanks after them aside ("Participant 12345").
std::string trailingDigits(const std::string& text);
