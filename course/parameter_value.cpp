// Parameter values as people type them, and the changes they make to an
// entry's parameters.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "course.h"
#include "text.h"

namespace {

// A value's text is short; past this it is no value anyone typed, and the
// brackets' depth stays bounded with it.
constexpr std::size_t kMaxValueText = 64;

// expression := term (('+' | '-') term)*
// term       := factor (('*' | '/')? factor)*   (an implied product: "2pi")
// factor     := ('-' | '+') factor | number | pi | '(' expression ')'
class ValueReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit ValueReader(std::string_view text) : text_(text) {}

  // Succeeds only when the whole text was used up, so "2 x" fails on what is left after the 2. The
  // finite check catches an overflow such as 1e999.
  bool read(double* value) {
    if (!expression(value)) return false;
    skipBlanks();
    return at_ == text_.size() && std::isfinite(*value);
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  // Blanks are consumed even when c does not follow, which does no harm: each reading step skips
  // them anyway.
  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Matches a prefix and does not look at what comes after: "pix" gives up its pi here, and the x
  // left over fails in read().
  bool takeWord(std::string_view word) {
    skipBlanks();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Adds and subtracts from left to right as it reads: 5-2-1 is (5-2)-1 = 2.
  bool expression(double* value) {
    if (!term(value)) return false;
    for (;;) {
      double next = 0;
      if (take('+')) {
        if (!term(&next)) return false;
        *value += next;
      } else if (take('-')) {
        if (!term(&next)) return false;
        *value -= next;
      } else {
        return true;
      }
    }
  }

  // A written and an implied product rank equally with division and go from left to right, so
  // 1/2pi is (1/2)*pi, about 1.57, and 1/(2pi) needs its brackets.
  bool term(double* value) {
    if (!factor(value)) return false;
    for (;;) {
      double next = 0;
      if (take('*')) {
        if (!factor(&next)) return false;
        *value *= next;
      } else if (take('/')) {
        // A zero divisor makes the whole value invalid, so no infinity or NaN comes from it.
        if (!factor(&next) || next == 0) return false;
        *value /= next;
      } else if (startsFactor()) {
        // Only pi or a bracket may follow without an operator; "2 3" and "pi2" stop here with text
        // left over and are refused in read().
        if (!factor(&next)) return false;
        *value *= next;
      } else {
        return true;
      }
    }
  }

  // Whether a factor follows without an operator: pi or a bracket ("2pi", "2(pi)").
  bool startsFactor() {
    skipBlanks();
    // These spellings must stay in step with the list in factor(): one known only there would work
    // alone but not after a number.
    const std::string_view rest = text_.substr(at_);
    return rest.starts_with("pi") || rest.starts_with("PI") || rest.starts_with("Pi") ||
           rest.starts_with("π") || rest.starts_with("M_PI") || rest.starts_with("(");
  }

  bool factor(double* value) {
    // A sign binds to the factor right after it and may be repeated, so 2*-3 is -6 and --2 is 2.
    if (take('-')) {
      if (!factor(value)) return false;
      *value = -*value;
      return true;
    }
    if (take('+')) return factor(value);
    // The bracket starts again from expression(), which is what makes the grammar recursive; a
    // missing closing bracket fails the value.
    if (take('(')) return expression(value) && take(')');
    for (std::string_view pi : {"M_PI", "pi", "PI", "Pi", "π"}) {
      if (takeWord(pi)) {
        *value = std::numbers::pi;
        return true;
      }
    }
    return number(value);
  }

  // A decimal, with a point or a comma, and an exponent.
  bool number(double* value) {
    // Copies the number into digits while looking ahead with i; at_ moves only once the number is
    // complete. A comma is copied as a point, so 0,1 reads as 0.1.
    skipBlanks();
    std::string digits;
    std::size_t i = at_;
    bool any = false;
    while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])))
      digits += text_[i++], any = true;
    if (i < text_.size() && (text_[i] == '.' || text_[i] == ',')) {
      digits += '.';
      ++i;
      while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])))
        digits += text_[i++], any = true;
    }
    // Digits on one side of the point are enough: .5 and 5. pass, a lone point does not.
    if (!any) return false;
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
      std::size_t j = i + 1;
      std::string exponent = "e";
      if (j < text_.size() && (text_[j] == '-' || text_[j] == '+')) exponent += text_[j++];
      const std::size_t first = j;
      while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j])))
        exponent += text_[j++];
      // The exponent counts only if it has a digit. In 2e-3 it is taken and gives 0.002; in "2e"
      // the number ends before the e, which is then left over and fails the value.
      if (j > first) {
        digits += exponent;
        i = j;
      }
    }
    at_ = i;
    *value = std::strtod(digits.c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// The length is counted in bytes, so π takes two. On failure *value keeps what it had.
bool parseRealValue(std::string_view text, double* value) {
  if (text.empty() || text.size() > kMaxValueText) return false;
  double v = 0;
  if (!ValueReader(text).read(&v)) return false;
  *value = v;
  return true;
}

// Takes an optional sign and decimal digits, nothing else: no blanks, no point, no "1e3". An empty
// text or a lone sign fails.
bool parseWholeValue(std::string_view text, int* value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Checked after every digit, so v cannot grow past what a long long holds. As the sign is
    // applied later, the lowest value accepted is -INT_MAX, not INT_MIN.
    if (v > INT_MAX) return false;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

// The switch has no default, so a compiler can warn when a new Parameter is missing here; the
// empty string is for a value that is no enumerator.
const char* parameterName(Parameter parameter) {
  switch (parameter) {
    case Parameter::A:
      return "a";
    case Parameter::B:
      return "b";
    case Parameter::Rows:
      return "rows";
    case Parameter::N:
      return "N";
    case Parameter::N0:
      return "N0";
    case Parameter::E:
      return "E";
  }
  return "";
}

// Rows, N and N0 must be whole, the others may be expressions. Only the form of the text is judged
// here, not whether the value suits a table; on failure changes is not touched.
bool setParameter(Parameter parameter, std::string_view text, ParameterChanges* changes,
                  std::string* error) {
  const std::string name = parameterName(parameter);
  const std::string shown = "'" + printableText(text) + "'";
  if (parameter == Parameter::Rows || parameter == Parameter::N || parameter == Parameter::N0) {
    int v = 0;
    if (!parseWholeValue(text, &v)) {
      *error = name + " должно быть целым числом, а не " + shown;
      return false;
    }
    (parameter == Parameter::Rows ? changes->rows
     : parameter == Parameter::N  ? changes->N
                                  : changes->N0) = v;
    return true;
  }
  double v = 0;
  // The value is stored as a float, so it must be finite as one too: 1e39 fits a double but not a
  // float.
  if (!parseRealValue(text, &v) || !std::isfinite(static_cast<float>(v))) {
    *error = name + " должно быть числом (например 0.1, 1e-4, pi/5, 2*pi), а не " + shown;
    return false;
  }
  (parameter == Parameter::A   ? changes->a
   : parameter == Parameter::B ? changes->b
                               : changes->E) = static_cast<float>(v);
  return true;
}

// Tests whether a change is set, not what it is, so an explicit 0 in over still replaces the value
// in under.
ParameterChanges mergedChanges(const ParameterChanges& under, const ParameterChanges& over) {
  ParameterChanges c = under;
  if (over.a) c.a = over.a;
  if (over.b) c.b = over.b;
  if (over.E) c.E = over.E;
  if (over.rows) c.rows = over.rows;
  if (over.N) c.N = over.N;
  if (over.N0) c.N0 = over.N0;
  return c;
}

// Starts from entry k and replaces only what was changed. If the entry has rows 10, under sets 20
// and over sets nothing, the result is 20; if over sets 5, it is 5.
TableParams changedParams(int k, const ParameterChanges& under, const ParameterChanges& over) {
  const ParameterChanges c = mergedChanges(under, over);
  TableParams p = entryParams(k);
  p.a = c.a.value_or(p.a);
  p.b = c.b.value_or(p.b);
  p.E = c.E.value_or(p.E);
  p.rows = c.rows.value_or(p.rows);
  p.N = c.N.value_or(p.N);
  p.N0 = c.N0.value_or(p.N0);
  return p;
}
