// The numbers of one line of a student's output, each with what its label
// says it is: "x = 0.1", "Сумма N: 0.67", "Taylor(n=25) = 0.67", a number
// printed as text after its label ("Y = нельзя посчитать"), or a number with
// no label, which is read by its place.
#include <cmath>
#include <cstring>
#include <optional>

#include "reading.h"

namespace {

constexpr std::size_t kMaxPhraseWords = 5;  // "сума ряду з точністю E"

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

// Whether ':' follows the number that ends at `end`, and a number follows it.
bool numberThenColon(const std::string& line, std::size_t end) {
  std::size_t i = end;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || line[i] != ':') return false;
  ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() &&
         (isDigit(line[i]) || line[i] == '-' || line[i] == '+' || line[i] == '.');
}

}  // namespace

bool readNumbers(const std::string& line, std::vector<LineNumber>* numbers) {
  const bool hasPoint = [&] {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i] == '.' && isDigit(line[i + 1])) return true;
    return false;
  }();
  const bool decimalComma = !hasPoint && line.find(',') != std::string::npos;

  std::vector<std::string> phrase;  // the words of a label before its '=' or ':'
  std::optional<int> pending;       // what the label waiting for its number names
  const auto add = [&](LineNumber number) {
    if (numbers->size() == kMaxNumbersPerLine) return false;
    numbers->push_back(std::move(number));
    pending.reset();
    phrase.clear();
    return true;
  };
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
      if (isNumberWord(label)) {
        end = wordEnd;
        // "-nan(ind)" as one number
        if (end < line.size() && line[end] == '(') {
          const std::size_t close = line.substr(end, 9).find(')');
          if (close != std::string::npos) end += close + 1;
        }
      } else if (pending.value_or(kParameter) >= 0 && !signedWord && wordEnd < line.size() &&
                 line[wordEnd] != '=' && line[wordEnd] != ':' && line[wordEnd] != '(') {
        // A value printed as text: not a number, but the row is still a row.
        const std::size_t textEnd = textValueEnd(line, pos);
        LineNumber number{{}, *pending};
        number.value.text = line.substr(pos, textEnd - pos);
        number.value.kind = PrintedNumber::Kind::NotANumber;
        number.value.value = NAN;
        if (!add(std::move(number))) return false;
        pos = textEnd;
        continue;
      } else {
        pos = wordEnd;
        if (signedWord) {
          phrase.clear();
          continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::string parens;
        if (pos < line.size() && line[pos] == '(') {  // "Y(x) =", "S(N):", "Taylor(n=25) ="
          // Only nearby: a search to the end of the line at every "(" would
          // make a long line of them take minutes.
          const std::size_t close = line.substr(pos, kMaxLabelParentheses).find(')');
          if (close != std::string::npos) {
            parens = labelOf(line.substr(pos + 1, close - 1));
            pos += close + 1;
          }
          while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        }
        phrase.push_back(label);
        if (phrase.size() > kMaxPhraseWords) phrase.erase(phrase.begin());
        if (pos < line.size() && (line[pos] == '=' || line[pos] == ':')) {
          pending = columnOfPhrase(phrase, parens);
          phrase.clear();
          ++pos;
          if (pos < line.size() && line[pos] == '=') ++pos;  // ":="
        } else {
          pending.reset();
          if (!parens.empty()) phrase.clear();
        }
        continue;
      }
    }
    if (end == pos) {
      if (c != ' ' && c != '\t') pending.reset(), phrase.clear();
      ++pos;
      continue;
    }
    if (!inFormula(line, pos, end)) {
      LineNumber number{{}, pending.value_or(kUnknownLabel)};
      // "Сумма при n=35: 0.67": the number before ':' is a parameter of the
      // label, which names the number after it.
      const std::optional<int> label = pending;
      const bool parameterOfLabel =
          label && (*label == kColumnSn || *label == kColumnSe) && numberThenColon(line, end);
      if (parameterOfLabel) number.label = kLabelParameter;
      if (parsePrintedNumber(line.substr(pos, end - pos), &number.value) && !add(std::move(number)))
        return false;
      if (parameterOfLabel) {
        pending = label;
        pos = line.find(':', end) + 1;
        continue;
      }
    }
    pending.reset();
    phrase.clear();
    pos = end;
  }
  return true;
}
