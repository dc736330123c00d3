// The words students label the columns with, in Russian, Ukrainian and
// English, alone or in phrases ("Сумма N", "Точное значение", "Sum for eps"),
// and the header lines that name the columns above the rows.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "reading.h"

namespace {

// Words as labels are compared: raised to upper case, look-alike letters
// mapped (so "ТОЧНОЕ" here is what "точное" and "Точное" are read as).
class Words {
 public:
  Words(std::initializer_list<const char*> names) {
    for (const char* name : names) words_.push_back(labelOf(name));
  }
  bool has(const std::string& label) const {
    return std::find(words_.begin(), words_.end(), label) != words_.end();
  }

 private:
  std::vector<std::string> words_;
};

const Words kSumWords{"S",    "SUM", "SUMA", "SUMMA", "СУММА",  "СУММЫ",  "СУМА",
                      "СУМИ", "РЯД", "РЯДА", "РЯДУ",  "TAYLOR", "SERIES", "PARTIAL"};
// Russian in Latin letters too ("chlenov", "tochnoe"), as a student without a
// Cyrillic keyboard layout writes it.
const Words kCountWords{"N",     "NTERMS",  "ЧЛЕНОВ", "ЧЛЕНІВ", "СЛАГАЕМЫХ", "ДОДАНКІВ", "TERMS",
                        "ЧЛЕНЫ", "CHLENOV", "CHLENY", "KOLVO",  "KOL_VO",    "SLAGAEMYH"};
const Words kPrecisionWords{"E",         "EPS",      "EPSILON",  "ТОЧНОСТЬ",  "ТОЧНОСТИ",
                            "ТОЧНОСТЬЮ", "ТОЧНІСТЬ", "ТОЧНІСТЮ", "PRECISION", "ACCURACY"};
const Words kXWords{"X", "ARG", "ARGUMENT", "АРГУМЕНТ", "XI", "X_I"};
const Words kSnWords{"SN", "SUMN", "S_N", "SUM_N", "SNN", "СУММАN", "S1", "SUMMAN", "SUMMA_N"};
const Words kSeWords{"SE",       "SUME",   "S_E",     "SEPS",    "S_EPS",
                     "SUM_E",    "SUMEPS", "SUM_EPS", "SEE",     "S2",
                     "SEPSILON", "СУММАE", "SUMMAE",  "SUMMA_E", "SUMMA_EPS"};
const Words kYWords{"Y",      "F",       "FX",      "F_X",      "YX",       "Y_X",       "EXACT",
                    "YEXACT", "Y_EXACT", "FUNC",    "FUNCTION", "ТОЧНОЕ",   "ТОЧНО",     "ТОЧНЕ",
                    "ТОЧНЕЕ", "ФУНКЦИЯ", "ФУНКЦІЯ", "ФУНКЦИИ",  "ФУНКЦІЇ",  "MATH",      "ЭТАЛОН",
                    "ЕТАЛОН", "REAL",    "TOCHNOE", "TOCHNO",   "FUNKCIYA", "FUNKTSIYA", "ETALON"};
const Words kParameterWords{
    "A",        "B",           "E",         "EPS",    "EPSILON", "N",          "N0",
    "H",        "I",           "K",         "STEP",   "ITER",    "ITERATIONS", "TERMS",
    "COUNT",    "NUM",         "NN",        "ШАГ",    "КРОК",    "№",          "НОМЕР",
    "DIFF",     "DIFFERENCE",  "DELTA",     "ERR",    "ERROR",   "РАЗНИЦА",    "РАЗНОСТЬ",
    "РІЗНИЦЯ",  "ПОГРЕШНОСТЬ", "ПОХИБКА",   "ОШИБКА", "ЧЛЕНОВ",  "ЧЛЕНІВ",     "СЛАГАЕМЫХ",
    "ДОДАНКІВ", "КОЛИЧЕСТВО",  "КІЛЬКІСТЬ", "ЧИСЛО",  "ЧЛЕНЫ",   "CHLENOV",    "CHLENY",
    "KOLVO",    "KOL_VO",      "SLAGAEMYH", "SHAG"};

}  // namespace

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isWordByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isDigit(c);
}

std::string labelOf(const std::string& word) {
  std::string label;
  label.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      label.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : word[i]);
      continue;
    }
    if (i + 1 == word.size() || (c != 0xD0 && c != 0xD1 && c != 0xD2)) {
      label.push_back(word[i]);
      continue;
    }
    // A Russian or Ukrainian letter in two bytes, raised to upper case: а..п
    // are D0 B0..BF, р..я D1 80..8F, ё і ї є D1 91 96 97 94, ґ D2 91.
    unsigned char lead = c, next = static_cast<unsigned char>(word[++i]);
    if (lead == 0xD0 && next >= 0xB0) {
      next -= 0x20;
    } else if (lead == 0xD1 && next < 0x90) {
      lead = 0xD0, next += 0x20;
    } else if (lead == 0xD1 && next >= 0x90 && next < 0xA0) {
      lead = 0xD0, next -= 0x10;
    } else if (lead == 0xD2 && next == 0x91) {
      next = 0x90;
    }
    // Х, Е and У look like X, E and Y and are read as them.
    if (lead == 0xD0 && next == 0xA5) {
      label.push_back('X');
    } else if (lead == 0xD0 && next == 0x95) {
      label.push_back('E');
    } else if (lead == 0xD0 && next == 0xA3) {
      label.push_back('Y');
    } else {
      label.push_back(static_cast<char>(lead));
      label.push_back(static_cast<char>(next));
    }
  }
  return label;
}

int columnOfLabel(const std::string& label, const std::string& inParens) {
  if (kXWords.has(label)) return kColumnX;
  if (kSnWords.has(label)) return kColumnSn;
  if (kSeWords.has(label)) return kColumnSe;
  if (kYWords.has(label)) return kColumnY;
  if (kSumWords.has(label) && !inParens.empty()) {
    if (inParens.find("EPS") != std::string::npos || inParens[0] == 'E') return kColumnSe;
    if (inParens[0] == 'N') return kColumnSn;
    // "S(35)" is the sum of 35 terms, "S(0.01)" the one to E = 0.01.
    if (isDigit(inParens[0]))
      return inParens.find_first_of(".,E") != std::string::npos ? kColumnSe : kColumnSn;
  }
  // Parameters of the table, and the extra columns some programs print: a row
  // number, the count of terms, a difference from Y.
  if (kParameterWords.has(label) || kPrecisionWords.has(label)) return kParameter;
  return kUnknownLabel;
}

int columnOfPhrase(const std::vector<std::string>& words, const std::string& inParens) {
  if (words.empty()) return kUnknownLabel;
  const int last = columnOfLabel(words.back(), inParens);
  if (words.size() == 1) return last;
  // "Сумма N", "Сумма по eps", "сума ряду з точністю E", "Taylor sum (n=25)".
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!kSumWords.has(words[i])) continue;
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      if (kPrecisionWords.has(words[j])) return kColumnSe;
      if (kCountWords.has(words[j])) return kColumnSn;
    }
    if (last < 0 && !inParens.empty()) {
      const int sum = columnOfLabel(words[i], inParens);
      if (sum >= 0) return sum;
    }
  }
  if (last >= 0) return last;
  // "Точное значение", "y точне", "Exact value".
  for (const std::string& word : words)
    if (const int column = columnOfLabel(word); column >= 0) return column;
  for (const std::string& word : words)
    if (columnOfLabel(word) == kParameter) return kParameter;
  return kUnknownLabel;
}

std::vector<int> headerOf(const std::string& line) {
  constexpr std::size_t kMaxHeaderCells = 16, kMaxCellWords = 8;
  // The cells of the header: words, with what follows a word in parentheses,
  // apart where a tab, a bar, a semicolon, a comma or two blanks part them.
  struct Word {
    std::string label, parens;
  };
  std::vector<std::vector<Word>> cells(1);
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (!isWordByte(c)) {
      if (c == '\t' || c == '|' || c == ';' || c == ',' || line.compare(pos, 2, "  ") == 0) {
        if (!cells.back().empty()) cells.emplace_back();
      } else if (c != ' ' && c != ':' && c != '-' && c != '=' && c != '.' && c != '/') {
        return {};
      }
      ++pos;
      continue;
    }
    if (isDigit(c)) return {};  // a number outside parentheses: no header
    std::size_t end = pos;
    while (end < line.size() && isWordByte(line[end])) ++end;
    Word word{labelOf(line.substr(pos, end - pos)), ""};
    if (end < line.size() && line[end] == '(') {
      const std::size_t close = line.find(')', end);
      if (close == std::string::npos || close - end > kMaxLabelParentheses) return {};
      word.parens = labelOf(line.substr(end + 1, close - end - 1));
      end = close + 1;
    }
    cells.back().push_back(std::move(word));
    // A header has a few cells of a few words; a longer line is text.
    if (cells.size() > kMaxHeaderCells || cells.back().size() > kMaxCellWords) return {};
    pos = end;
  }
  if (cells.back().empty()) cells.pop_back();

  constexpr int kRepeated = -3;  // a column named twice: the second is read by its place
  std::vector<int> slots;
  std::vector<std::size_t> bareSums;  // the slots of cells that say only "sum"
  bool named[kColumnCount] = {};
  const auto add = [&](int column) {
    if (column >= 0 && named[column]) column = kRepeated;
    if (column >= 0) named[column] = true;
    slots.push_back(column >= 0 || column == kRepeated ? column : -1);
  };
  for (const std::vector<Word>& cell : cells) {
    bool direct[kColumnCount] = {};
    for (const Word& word : cell)
      if (const int column = columnOfLabel(word.label, word.parens); column >= 0)
        direct[column] = true;
    if (std::count(std::begin(direct), std::end(direct), true) > 1) {
      // "x sn se y" with single blanks: a column a word; but "Sn-Y" after
      // Sn and Y is an extra column of their difference.
      bool again = false;
      for (int c = 0; c < kColumnCount; ++c) again = again || (direct[c] && named[c]);
      if (again) {
        add(-1);
        continue;
      }
      for (const Word& word : cell) add(columnOfLabel(word.label, word.parens));
      continue;
    }
    std::vector<std::string> words;
    for (const Word& word : cell) words.push_back(word.label);
    const int column = columnOfPhrase(words, cell.back().parens);
    if (column < 0 && cell.size() == 1 && kSumWords.has(words[0]))
      bareSums.push_back(slots.size());
    add(column);
  }
  // "Сумма" or "summa" alone: the sums the other cells leave, in order.
  for (std::size_t slot : bareSums) {
    for (int c : {kColumnSn, kColumnSe}) {
      if (named[c]) continue;
      named[c] = true;
      slots[slot] = c;
      break;
    }
  }
  for (int& slot : slots) {
    if (slot != kRepeated) continue;
    slot = -1;
    for (int c = 0; c < kColumnCount; ++c) {
      if (named[c]) continue;
      named[c] = true;
      slot = c;
      break;
    }
  }
  int columns = 0;
  for (bool n : named) columns += n;
  if (!named[kColumnX] || columns < kColumnCount - 1) return {};
  return slots;
}
