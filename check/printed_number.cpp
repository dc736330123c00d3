// Printed numbers: reading what a student's program printed, printing the
// reference the same way, and comparing the two as exact decimals, so that no
// binary rounding stands between a printed digit and its comparison.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "reading.h"
#include "text.h"

namespace {

constexpr long kExponentLimit = 1000000;  // far past any double; keeps 1e99999999999 finite

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithWord(const std::string& text, std::size_t pos, const char* word) {
  const std::size_t n = std::strlen(word);
  if (text.size() - pos < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(text[pos + i]) != word[i]) return false;
  return true;
}

// 10^exponent as std::pow gives it, from a table where the check asks most.
double powerOfTen(long exponent) {
  constexpr long kSpan = 350;
  static const std::array<double, 2 * kSpan + 1> table = [] {
    std::array<double, 2 * kSpan + 1> t{};
    for (long i = 0; i < static_cast<long>(t.size()); ++i)
      t[static_cast<std::size_t>(i)] = std::pow(10.0, static_cast<double>(i - kSpan));
    return t;
  }();
  if (exponent < -kSpan || exponent > kSpan) return std::pow(10.0, static_cast<double>(exponent));
  return table[static_cast<std::size_t>(exponent + kSpan)];
}

// "nan", "-nan", "nan(ind)", "inf", "-infinity": the forms the C and C++
// libraries print.
bool parseSpecial(const std::string& text, std::size_t pos, PrintedNumber* number) {
  if (startsWithWord(text, pos, "nan")) {
    pos += 3;
    if (pos < text.size() && text[pos] == '(' && text.back() == ')') pos = text.size();
    number->kind = PrintedNumber::Kind::NotANumber;
  } else if (startsWithWord(text, pos, "infinity")) {
    pos += 8;
    number->kind = PrintedNumber::Kind::Infinite;
  } else if (startsWithWord(text, pos, "inf")) {
    pos += 3;
    number->kind = PrintedNumber::Kind::Infinite;
  } else {
    return false;
  }
  return pos == text.size();
}

// "1.#INF", "1.#IND", "1.#QNAN": what the old Windows runtime prints.
bool parseWindowsSpecial(const std::string& text, std::size_t pos, PrintedNumber* number) {
  if (text.compare(pos, 3, "1.#") != 0) return false;
  pos += 3;
  if (startsWithWord(text, pos, "inf")) {
    number->kind = PrintedNumber::Kind::Infinite;
    pos += 3;
  } else if (startsWithWord(text, pos, "ind") || startsWithWord(text, pos, "qnan") ||
             startsWithWord(text, pos, "snan")) {
    number->kind = PrintedNumber::Kind::NotANumber;
    pos += text[pos] == 'I' || text[pos] == 'i' ? 3 : 4;
  } else {
    return false;
  }
  while (pos < text.size() && isDigit(text[pos])) ++pos;  // "1.#INF00"
  return pos == text.size();
}

int compareMagnitudes(const PrintedNumber& a, const PrintedNumber& b) {
  if (a.digits.empty() || b.digits.empty())
    return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
  const long ma = static_cast<long>(a.digits.size()) + a.exponent;
  const long mb = static_cast<long>(b.digits.size()) + b.exponent;
  if (ma != mb) return ma < mb ? -1 : 1;
  const std::size_t n = std::max(a.digits.size(), b.digits.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char da = i < a.digits.size() ? a.digits[i] : '0';
    const char db = i < b.digits.size() ? b.digits[i] : '0';
    if (da != db) return da < db ? -1 : 1;
  }
  return 0;
}

// -1 for -inf, 0 for finite, 1 for +inf.
int infinity(const PrintedNumber& n) {
  if (n.kind != PrintedNumber::Kind::Infinite) return 0;
  return n.negative ? -1 : 1;
}

// Enough significant digits to round any decimal to double correctly, provided
// that a longer one keeps a last non-zero digit standing for the rest.
constexpr std::size_t kDecisiveDigits = 800;

// The double nearest a finite number, from its digits cut to what decides it:
// a million printed digits would take some C libraries' strtod minutes.
double nearestDouble(const PrintedNumber& n) {
  std::string text = n.negative ? "-" : "";
  long exponent = n.exponent;
  if (n.digits.size() > kDecisiveDigits) {
    text.append(n.digits, 0, kDecisiveDigits);
    text += '1';
    exponent += static_cast<long>(n.digits.size() - kDecisiveDigits - 1);
  } else {
    text += n.digits;
  }
  text += 'e' + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

bool parsePrintedNumber(const std::string& text, PrintedNumber* number) {
  *number = PrintedNumber{};
  number->text = text;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    number->negative = text[pos] == '-';
    ++pos;
  }
  if (parseSpecial(text, pos, number) || parseWindowsSpecial(text, pos, number)) {
    number->value = number->kind == PrintedNumber::Kind::NotANumber ? NAN
                    : number->negative                              ? -INFINITY
                                                                    : INFINITY;
    return true;
  }

  std::string all;  // integer and fraction digits
  while (pos < text.size() && isDigit(text[pos])) all.push_back(text[pos++]);
  const std::size_t integerDigits = all.size();
  bool point = false;
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    point = true;
    ++pos;
    while (pos < text.size() && isDigit(text[pos])) all.push_back(text[pos++]);
  }
  if (all.empty()) return false;
  long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
      negativeExponent = text[pos++] == '-';
    if (pos == text.size()) return false;
    while (pos < text.size() && isDigit(text[pos])) {
      exponent = std::min(exponent * 10 + (text[pos++] - '0'), kExponentLimit);
    }
    if (negativeExponent) exponent = -exponent;
    number->exponentForm = true;
  }
  if (pos != text.size()) return false;

  number->decimals = static_cast<int>(all.size() - integerDigits);
  number->integer = !point && !number->exponentForm;
  const std::size_t first = all.find_first_not_of('0');
  number->significant = first == std::string::npos ? 1 : static_cast<int>(all.size() - first);
  if (first == std::string::npos) {
    number->negative = false;  // -0.000 is zero
    number->value = 0;
    return true;
  }
  const std::size_t last = all.find_last_not_of('0');
  number->digits = all.substr(first, last + 1 - first);
  number->exponent = exponent - number->decimals + static_cast<long>(all.size() - 1 - last);
  number->value = nearestDouble(*number);
  return true;
}

std::string formatInStyle(double value, NumberStyle style) {
  const char* format = style.kind == NumberStyle::Kind::Fixed      ? "%.*f"
                       : style.kind == NumberStyle::Kind::Exponent ? "%.*e"
                                                                   : "%.*g";
  const int length = std::snprintf(nullptr, 0, format, style.digits, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, style.digits, value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int compareNumbers(const PrintedNumber& a, const PrintedNumber& b) {
  using Kind = PrintedNumber::Kind;
  if (a.kind == Kind::NotANumber || b.kind == Kind::NotANumber)
    return a.kind == b.kind ? 0 : (a.kind == Kind::NotANumber ? 1 : -1);
  if (infinity(a) != 0 || infinity(b) != 0) {
    const int ia = infinity(a), ib = infinity(b);
    if (ia != ib) return ia < ib ? -1 : 1;
    return 0;
  }
  const bool negativeA = a.negative && !a.digits.empty();
  const bool negativeB = b.negative && !b.digits.empty();
  if (negativeA != negativeB) return negativeA ? -1 : 1;
  const int byMagnitude = compareMagnitudes(a, b);
  return negativeA ? -byMagnitude : byMagnitude;
}

double printedHalfUnit(const PrintedNumber& number, NumberStyle style) {
  if (style.kind == NumberStyle::Kind::Fixed) return 0.5 * powerOfTen(-style.digits);
  if (number.digits.empty()) return 0;
  const long leading = static_cast<long>(number.digits.size()) + number.exponent - 1;
  const int places = style.kind == NumberStyle::Kind::Exponent ? style.digits : style.digits - 1;
  return 0.5 * powerOfTen(leading - places);
}

bool printsWithin(const PrintedNumber& number, NumberStyle style, double low, double high) {
  if (std::isnan(low) || std::isnan(high)) return number.kind == PrintedNumber::Kind::NotANumber;
  if (number.kind == PrintedNumber::Kind::NotANumber) return false;
  // Every value that prints as the number lies within half a unit of its last
  // place (of the decade below, closer still): further off none does. In fixed
  // notation a number on the printed grid is what every value well within
  // that half unit prints as. Both answered without printing; the margins
  // keep binary rounding out of the answer.
  if (number.kind == PrintedNumber::Kind::Finite && std::isfinite(number.value) &&
      std::isfinite(low) && std::isfinite(high)) {
    const double gap = low > number.value    ? low - number.value
                       : high < number.value ? number.value - high
                                             : 0;
    const double half = printedHalfUnit(number, style);
    const double slack = 1e-9 * std::fabs(number.value);
    if (gap > 1.1 * half + slack) return false;
    const bool onGrid = style.kind == NumberStyle::Kind::Fixed && !number.exponentForm &&
                        number.decimals <= style.digits;
    if (onGrid && gap < 0.45 * half - slack) return true;
  }
  PrintedNumber lowText, highText;
  if (!parsePrintedNumber(formatInStyle(low, style), &lowText) ||
      !parsePrintedNumber(formatInStyle(high, style), &highText))
    return false;
  return compareNumbers(lowText, number) <= 0 && compareNumbers(number, highText) <= 0;
}

std::string shortened(const std::string& text, std::size_t bytes) {
  // What a report quotes of a student's text reaches a terminal: every
  // control and bidirectional character escaped.
  if (text.size() <= bytes) return printableText(text);
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return printableText(text.substr(0, end)) + "…";
}
