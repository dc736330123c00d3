// Reading a student's output: its encoding, its lines, and in each line the
// numbers and the labels that say which number is which.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "check.h"
#include "text.h"

namespace {

constexpr int kMaxNumbersPerLine = 12;            // a data row has four to six
constexpr std::size_t kEncodingSample = 1 << 16;  // bytes that decide the code page
constexpr std::size_t kMaxParenthesised = 32;     // "(epsilon=0.0001)" after a label

// Russian letters А..я in a UTF-8 text: the right code page turns Russian text
// into letters, the wrong one mostly into box drawing and punctuation.
int russianLetters(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = text[i], d = text[i + 1];
    if ((c == 0xD0 && d >= 0x90 && d <= 0xBF) || (c == 0xD1 && d >= 0x80 && d <= 0x8F)) ++count;
  }
  return count;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isWordByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isDigit(c);
}

// A label as the student may have typed it: Cyrillic Х, Е and У look like X, E
// and Y and are read as them.
std::string labelOf(const std::string& word) {
  // Each a letter of two bytes in UTF-8.
  static const struct {
    const char* cyrillic;
    char latin;
  } kLookalikes[] = {{"Х", 'X'}, {"х", 'X'}, {"Е", 'E'}, {"е", 'E'}, {"У", 'Y'}, {"у", 'Y'}};
  std::string label;
  label.reserve(word.size());
  for (std::size_t i = 0; i < word.size();) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    const char next = i + 1 < word.size() ? word[i + 1] : '\0';
    bool mapped = false;
    for (const auto& pair : kLookalikes) {
      if (word[i] == pair.cyrillic[0] && next == pair.cyrillic[1]) {
        label.push_back(pair.latin);
        i += 2;
        mapped = true;
        break;
      }
    }
    if (mapped) continue;
    label.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : word[i]);
    ++i;
  }
  return label;
}

// What a label names: a column, a parameter of the table (a, b, E, N, a row
// or term counter), whose number is no data, or nothing known, whose number
// is read by its position.
constexpr int kParameter = -2;
constexpr int kUnknownLabel = -1;

bool oneOf(const std::string& word, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

// `label` is upper case with look-alike letters mapped; `inParens` what
// followed it in parentheses ("n=25" of "Taylor(n=25)"), upper case too.
int columnOfLabel(const std::string& label, const std::string& inParens = "") {
  if (label == "X") return kColumnX;
  if (oneOf(label, {"SN", "SUMN", "S_N", "SUM_N", "SNN", "СУММАN"})) return kColumnSn;
  if (oneOf(label, {"SE", "SUME", "S_E", "SEPS", "S_EPS", "SUM_E", "SUMEPS", "SUM_EPS", "SEE"}))
    return kColumnSe;
  if (oneOf(label, {"Y", "F", "FX", "F_X", "YX", "Y_X", "EXACT", "YEXACT", "Y_EXACT", "FUNC",
                    "FUNCTION", "ТОЧНОЕ", "ТОЧНО", "ФУНКЦИЯ"}))
    return kColumnY;
  if (oneOf(label, {"S", "SUM", "TAYLOR", "SERIES", "СУММА", "РЯД"}) && !inParens.empty()) {
    if (inParens.find("EPS") != std::string::npos || inParens[0] == 'E') return kColumnSe;
    if (inParens[0] == 'N') return kColumnSn;
  }
  if (oneOf(label, {"A", "B", "E", "EPS", "EPSILON", "N", "N0", "H", "I", "K", "STEP", "ITER",
                    "TERMS", "COUNT", "NUM", "NN", "ШАГ"}))
    return kParameter;
  return kUnknownLabel;
}

bool isNumberWord(const std::string& label) {
  return label == "NAN" || label == "INF" || label == "INFINITY";
}

// A number written next to an operator or a letter belongs to a formula
// ("x^2", "2x", "1+x"), not to the table.
bool inFormula(const std::string& line, std::size_t begin, std::size_t end) {
  if (begin > 0 && std::strchr("/*^", line[begin - 1]) != nullptr) return true;
  if (end < line.size()) {
    const char next = line[end];
    if (std::strchr("/*^(", next) != nullptr) return true;
    if (isWordByte(next) && !isDigit(next)) return true;
    if ((next == '+' || next == '-') && end + 1 < line.size() && isWordByte(line[end + 1]) &&
        !isDigit(line[end + 1]))
      return true;
  }
  return false;
}

struct LineNumber {
  PrintedNumber value;
  int column;       // -1 unlabelled or labelled as nothing known
  bool otherLabel;  // labelled as a parameter of the table
};

// The end of the text a program printed in place of a number after a label
// ("Y = нельзя посчитать"): up to a separator, a tab or two blanks.
std::size_t textValueEnd(const std::string& line, std::size_t pos) {
  std::size_t end = pos;
  while (end < line.size() && std::strchr(",;|\t", line[end]) == nullptr &&
         line.compare(end, 2, "  ") != 0)
    ++end;
  while (end > pos && line[end - 1] == ' ') --end;
  return end;
}

// The end of the number that starts at `pos`, or `pos` when none does.
std::size_t numberEnd(const std::string& line, std::size_t pos, bool decimalComma) {
  std::size_t i = pos;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  const std::size_t digitsStart = i;
  while (i < line.size() && isDigit(line[i])) ++i;
  const bool separator = i < line.size() && (line[i] == '.' || (decimalComma && line[i] == ','));
  if (separator && i + 1 < line.size() && isDigit(line[i + 1])) {
    ++i;
    while (i < line.size() && isDigit(line[i])) ++i;
  } else if (separator && i > digitsStart && line[i] == '.') {
    ++i;  // "1." as some programs print it
  }
  if (i == digitsStart) return pos;
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < line.size() && (line[j] == '-' || line[j] == '+')) ++j;
    if (j < line.size() && isDigit(line[j])) {
      while (j < line.size() && isDigit(line[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Reads the numbers of one line with their labels. False when the line holds
// more numbers than any table row.
bool readNumbers(const std::string& line, std::vector<LineNumber>* numbers) {
  const bool hasPoint = [&] {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i] == '.' && isDigit(line[i + 1])) return true;
    return false;
  }();
  const bool decimalComma = !hasPoint && line.find(',') != std::string::npos;

  std::string pending;  // the label waiting for its number
  std::string pendingParens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    std::size_t end = numberEnd(line, pos, decimalComma);
    const bool signedWord = (c == '-' || c == '+') && pos + 1 < line.size() &&
                            isWordByte(line[pos + 1]) && !isDigit(line[pos + 1]);
    // "1.#INF" and "1.#IND" of the old Windows runtime.
    if (end > pos && end < line.size() && line[end] == '#' && line[end - 1] == '.') {
      ++end;
      while (end < line.size() && isWordByte(line[end])) ++end;
    }
    if (end == pos && (isWordByte(c) || signedWord)) {
      std::size_t wordEnd = pos + (signedWord ? 1 : 0);
      while (wordEnd < line.size() && isWordByte(line[wordEnd])) ++wordEnd;
      const std::string word = line.substr(pos, wordEnd - pos);
      const std::string label = labelOf(signedWord ? word.substr(1) : word);
      const int pendingColumn =
          pending.empty() ? kParameter : columnOfLabel(pending, pendingParens);
      if (isNumberWord(label)) {
        end = wordEnd;
        // "-nan(ind)" as one number
        if (end < line.size() && line[end] == '(') {
          const std::size_t close = line.find(')', end);
          if (close != std::string::npos && close - end <= 8) end = close + 1;
        }
      } else if (pendingColumn >= 0 && !signedWord && wordEnd < line.size() &&
                 line[wordEnd] != '=' && line[wordEnd] != ':' && line[wordEnd] != '(') {
        // A value printed as text: not a number, but the row is still a row.
        const std::size_t textEnd = textValueEnd(line, pos);
        LineNumber number{{}, pendingColumn, false};
        number.value.text = line.substr(pos, textEnd - pos);
        number.value.kind = PrintedNumber::Kind::NotANumber;
        number.value.value = NAN;
        if (static_cast<int>(numbers->size()) == kMaxNumbersPerLine) return false;
        numbers->push_back(std::move(number));
        pending.clear();
        pos = textEnd;
        continue;
      } else {
        pos = wordEnd;
        if (signedWord) continue;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::string parens;
        if (pos < line.size() && line[pos] == '(') {  // "Y(x) =", "S(N):", "Taylor(n=25) ="
          // Only nearby: a search to the end of the line at every "(" would
          // make a long line of them take minutes.
          const std::size_t close = line.substr(pos, kMaxParenthesised).find(')');
          if (close != std::string::npos) {
            parens = labelOf(line.substr(pos + 1, close - 1));
            pos += close + 1;
          }
          while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        }
        if (pos < line.size() && (line[pos] == '=' || line[pos] == ':')) {
          pending = label;
          pendingParens = parens;
          ++pos;
          if (pos < line.size() && line[pos] == '=') ++pos;  // ":="
        } else {
          pending.clear();
        }
        continue;
      }
    }
    if (end == pos) {
      if (c != ' ' && c != '\t') pending.clear();
      ++pos;
      continue;
    }
    if (!inFormula(line, pos, end)) {
      LineNumber number{{}, -1, false};
      if (parsePrintedNumber(line.substr(pos, end - pos), &number.value)) {
        if (!pending.empty()) {
          const int column = columnOfLabel(pending, pendingParens);
          number.column = column >= 0 ? column : -1;
          number.otherLabel = column == kParameter;
        }
        if (static_cast<int>(numbers->size()) == kMaxNumbersPerLine) return false;
        numbers->push_back(std::move(number));
      }
    }
    pending.clear();
    pos = end;
  }
  return true;
}

bool integersOnly(const std::vector<const PrintedNumber*>& values, std::size_t skipFrom,
                  std::size_t skipTo) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if ((i < skipFrom || i >= skipTo) && !values[i]->integer) return false;
  return true;
}

// The four data values of a line, or false when it is not a data row.
bool rowOfLine(const std::vector<LineNumber>& numbers, const std::vector<int>& header, RowFit fit,
               const void* context, StudentRow* row) {
  std::vector<const PrintedNumber*> unlabelled;
  bool filled[kColumnCount] = {};
  bool anyLabel = false;
  for (const LineNumber& n : numbers) {
    if (n.column >= 0 && !filled[n.column]) {
      row->values[n.column] = n.value;
      filled[n.column] = anyLabel = true;
    } else if (n.column < 0 && !n.otherLabel) {
      unlabelled.push_back(&n.value);
    }
  }
  if (anyLabel) {
    std::size_t next = 0;
    for (int c = 0; c < kColumnCount; ++c) {
      if (filled[c]) continue;
      if (next == unlabelled.size()) return false;
      row->values[c] = *unlabelled[next++];
    }
    return true;
  }
  if (unlabelled.size() < kColumnCount) return false;
  // A header that names every column and has a name for every number.
  if (header.size() == unlabelled.size()) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] >= 0) row->values[header[i]] = *unlabelled[i];
    return true;
  }
  // Four of five or more: a row number first or a term count last, whichever
  // fits the reference; on a tie, the four that leave only integers out.
  std::size_t best = 0;
  int bestScore = -1;
  bool bestIntegers = false;
  for (std::size_t start = 0; start + kColumnCount <= unlabelled.size(); ++start) {
    PrintedNumber four[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c) four[c] = *unlabelled[start + c];
    const int score = unlabelled.size() == kColumnCount ? 0 : fit(four, context);
    const bool integers = integersOnly(unlabelled, start, start + kColumnCount);
    if (score > bestScore || (score == bestScore && integers && !bestIntegers)) {
      best = start;
      bestScore = score;
      bestIntegers = integers;
    }
  }
  for (int c = 0; c < kColumnCount; ++c) row->values[c] = *unlabelled[best + c];
  return true;
}

// The columns a header line names, one slot per name ("x  Exact
// Taylor(n=25)  Taylor(epsilon=0.0001)" is X, Y, SN, SE), -1 for a name of no
// column ("i", "n"); empty when the line is no header naming all four.
std::vector<int> headerOf(const std::string& line) {
  std::vector<int> slots;
  bool named[kColumnCount] = {};
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (!isWordByte(c)) {
      if (c != ' ' && c != '\t' && c != '|' && c != ';' && c != ',' && c != ':' && c != '-' &&
          c != '=')
        return {};
      ++pos;
      continue;
    }
    if (isDigit(c)) return {};  // a number outside parentheses: no header
    std::size_t end = pos;
    while (end < line.size() && isWordByte(line[end])) ++end;
    const std::string label = labelOf(line.substr(pos, end - pos));
    std::string parens;
    if (end < line.size() && line[end] == '(') {
      const std::size_t close = line.find(')', end);
      if (close == std::string::npos || close - end > kMaxParenthesised) return {};
      parens = labelOf(line.substr(end + 1, close - end - 1));
      end = close + 1;
    }
    const int column = columnOfLabel(label, parens);
    if (column >= 0) {
      if (named[column]) return {};
      named[column] = true;
    }
    slots.push_back(column >= 0 ? column : -1);
    pos = end;
  }
  for (bool n : named)
    if (!n) return {};
  return slots;
}

}  // namespace

const char* encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "utf-8";
    case TextEncoding::Windows1251:
      return "windows-1251";
    case TextEncoding::Cp866:
      return "cp866";
    case TextEncoding::Utf16:
      return "utf-16";
  }
  return "utf-8";
}

std::string decodeStudentText(const std::string& bytes, TextEncoding* encoding) {
  if (bool bigEndian = false; isUtf16(bytes, &bigEndian)) {
    *encoding = TextEncoding::Utf16;
    return utf16ToUtf8(bytes);
  }
  if (isValidUtf8(bytes)) {
    *encoding = TextEncoding::Utf8;
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  }
  // The code page is decided once, from a sample, and the text converted once.
  const std::string sample = bytes.substr(0, kEncodingSample);
  if (russianLetters(cp866ToUtf8(sample)) > russianLetters(cp1251ToUtf8(sample))) {
    *encoding = TextEncoding::Cp866;
    return cp866ToUtf8(bytes);
  }
  *encoding = TextEncoding::Windows1251;
  return cp1251ToUtf8(bytes);
}

std::vector<StudentRow> findStudentRows(const std::string& text, const std::string& ignore,
                                        RowFit fit, const void* context, bool* cut) {
  std::vector<StudentRow> rows;
  std::vector<int> header;
  // One value per line: the values gathered so far and where they began.
  StudentRow gathered{0, {}};
  bool have[kColumnCount] = {};
  if (cut != nullptr) *cut = false;
  std::size_t start = 0;
  for (int lineNumber = 1; start < text.size(); ++lineNumber) {
    if (static_cast<int>(rows.size()) == kMaxStudentRows) {
      if (cut != nullptr) *cut = true;
      break;
    }
    // A line ends in LF, CR LF, or a lone CR as old Mac text has it.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (!ignore.empty()) {
      for (std::size_t at = line.find(ignore); at != std::string::npos;
           at = line.find(ignore, at + ignore.size()))
        line.replace(at, ignore.size(), ignore.size(), ' ');
    }
    std::vector<LineNumber> numbers;
    StudentRow row{lineNumber, {}};
    if (!readNumbers(line, &numbers)) continue;
    if (numbers.empty()) {
      if (std::vector<int> names = headerOf(line); !names.empty()) header = std::move(names);
      continue;
    }
    if (rowOfLine(numbers, header, fit, context, &row)) {
      rows.push_back(std::move(row));
      continue;
    }
    // Labelled values on lines of their own, four lines to a row.
    for (const LineNumber& n : numbers) {
      if (n.column < 0 || n.value.kind == PrintedNumber::Kind::NotANumber) continue;
      if (have[n.column] ||
          std::none_of(std::begin(have), std::end(have), [](bool b) { return b; }))
        std::fill(std::begin(have), std::end(have), false), gathered.line = lineNumber;
      gathered.values[n.column] = n.value;
      have[n.column] = true;
    }
    if (std::all_of(std::begin(have), std::end(have), [](bool b) { return b; })) {
      rows.push_back(gathered);
      std::fill(std::begin(have), std::end(have), false);
    }
  }
  return rows;
}
