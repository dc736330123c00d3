// A C or C++ program as normalised tokens: what a disguise changes (names,
// literals, comments, layout, declarations, the kind of loop, the spelling of
// an increment or a comparison) is brought to one form; what it keeps (the
// statements, their operators and the library calls) stays.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "similar.h"
#include "tokens.h"

namespace {

bool is(const std::vector<Token>& t, std::size_t i, std::string_view text) {
  return i < t.size() && t[i].text == text;
}

// The index of the bracket that closes the one at `open`, or t.size().
std::size_t closing(const std::vector<Token>& t, std::size_t open) {
  const std::string& o = t[open].text;
  const std::string_view c = o == "(" ? ")" : o == "[" ? "]" : "}";
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i].text == o) ++depth;
    if (t[i].text == c && --depth == 0) return i;
  }
  return t.size();
}

// Whether a statement may start after this token.
bool startsStatement(const Token& before) {
  return before.text == ";" || before.text == "{" || before.text == "}" || before.text == ")" ||
         before.text == "main";
}

// Drops what declares without doing: `using namespace`, casts to a type,
// declarations without a value, and the type words of the rest; a
// declaration of several names is one statement a name, in which a name
// without a value is dropped too.
std::vector<Token> dropDeclarations(const std::vector<Token>& t) {
  std::vector<Token> out;
  bool declaring = false;  // in a declaration at statement level
  int level = 0;           // of brackets inside it
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (is(t, i, "using")) {
      while (i < t.size() && t[i].text != ";") ++i;
      continue;
    }
    if (t[i].text == "using" || t[i].text == "namespace") continue;
    // A cast: ( T ... ) with type words and * alone inside.
    if (t[i].text == "(" && is(t, i + 1, "T")) {
      std::size_t j = i + 1;
      while (j < t.size() && (t[j].text == "T" || t[j].text == "*")) ++j;
      if (is(t, j, ")")) {
        i = j;
        continue;
      }
    }
    if (declaring) {
      const std::string& x = t[i].text;
      if (x == "(" && level == 0 && !out.empty() && out.back().text != "=" &&
          (out.size() == 1 || startsStatement(out[out.size() - 2])))
        declaring = false;  // a function's
      if (x == "(" || x == "[" || x == "{") ++level;
      if (x == ")" || x == "]" || x == "}") --level;
      if (level < 0 || x == ";") declaring = false;
      if (level == 0 && (x == "," || x == ";")) {
        // A name alone was declared and given nothing.
        if (!out.empty() && out.back().text == "I" &&
            (out.size() == 1 || startsStatement(out[out.size() - 2])))
          out.pop_back();
        else
          out.push_back({";", "", t[i].line});
        continue;
      }
    }
    if (t[i].text == "T") {
      // A declaration without values, ended by ';'.
      const bool statementStart = out.empty() || startsStatement(out.back());
      std::size_t j = i;
      while (j < t.size() &&
             (t[j].text == "T" || t[j].text == "I" || t[j].text == "," || t[j].text == "*" ||
              t[j].text == "[" || t[j].text == "]" || t[j].text == "N"))
        ++j;
      if (statementStart && is(t, j, ";")) {
        i = j;
        continue;
      }
      if (statementStart) {
        declaring = true;
        level = 0;
      }
      continue;  // the type word itself
    }
    out.push_back(t[i]);
  }
  return out;
}

class LoopRewriter {
 public:
  explicit LoopRewriter(const std::vector<Token>& t) : t_(t) {}

  std::vector<Token> run() {
    emit(0, t_.size(), 0);
    return std::move(out_);
  }

 private:
  static constexpr int kDeepest = 64;

  // The index after the statement that starts at i.
  std::size_t statementEnd(std::size_t i, std::size_t end, int depth) const {
    if (i >= end) return end;
    const std::string& w = t_[i].text;
    if (w == "{") return std::min(end, closing(t_, i) + 1);
    if (depth < kDeepest) {
      if ((w == "for" || w == "while" || w == "if" || w == "switch") && is(t_, i + 1, "(")) {
        const std::size_t body = std::min(end, closing(t_, i + 1) + 1);
        std::size_t after = statementEnd(body, end, depth + 1);
        if (w == "if" && after < end && t_[after].text == "else")
          after = statementEnd(after + 1, end, depth + 1);
        return after;
      }
      if (w == "do") {
        std::size_t after = statementEnd(i + 1, end, depth + 1);
        while (after < end && t_[after].text != ";") ++after;
        return std::min(end, after + 1);
      }
    }
    int level = 0;
    for (std::size_t j = i; j < end; ++j) {
      const std::string& x = t_[j].text;
      if (x == "(" || x == "[" || x == "{") ++level;
      if (x == ")" || x == "]" || x == "}") --level;
      if (x == ";" && level <= 0) return j + 1;
    }
    return end;
  }

  // Emits a statement's tokens without its outer braces.
  void emitBody(std::size_t begin, std::size_t end, int depth) {
    if (begin < end && t_[begin].text == "{" && t_[end - 1].text == "}")
      emit(begin + 1, end - 1, depth);
    else
      emit(begin, end, depth);
  }

  void push(std::string_view text, int line) { out_.push_back({std::string(text), "", line}); }

  // for (A; B; C) S  ->  A; while (B) { S C; }
  // do S while (B);  ->  while (B) { S }
  void emit(std::size_t begin, std::size_t end, int depth) {
    for (std::size_t i = begin; i < end;) {
      const Token& token = t_[i];
      if (depth < kDeepest && token.text == "for" && is(t_, i + 1, "(")) {
        const std::size_t close = closing(t_, i + 1);
        if (close < end) {
          std::size_t first = i + 2, second = close;
          int level = 0;
          std::vector<std::size_t> semicolons;
          for (std::size_t j = i + 2; j < close; ++j) {
            if (t_[j].text == "(") ++level;
            if (t_[j].text == ")") --level;
            if (t_[j].text == ";" && level == 0) semicolons.push_back(j);
          }
          if (semicolons.size() == 2) {
            first = semicolons[0];
            second = semicolons[1];
            const std::size_t bodyEnd = statementEnd(close + 1, end, depth + 1);
            emit(i + 2, first, depth + 1);
            if (first > i + 2) push(";", token.line);
            push("while", token.line);
            push("(", token.line);
            emit(first + 1, second, depth + 1);
            push(")", token.line);
            push("{", token.line);
            emitBody(close + 1, bodyEnd, depth + 1);
            emit(second + 1, close, depth + 1);
            if (close > second + 1) push(";", t_[second + 1].line);
            push("}", token.line);
            i = bodyEnd;
            continue;
          }
        }
      }
      if (depth < kDeepest && token.text == "do") {
        const std::size_t bodyEnd = statementEnd(i + 1, end, depth + 1);
        if (is(t_, bodyEnd, "while") && is(t_, bodyEnd + 1, "(")) {
          const std::size_t close = closing(t_, bodyEnd + 1);
          if (close < end) {
            push("while", t_[bodyEnd].line);
            for (std::size_t j = bodyEnd + 1; j <= close; ++j) out_.push_back(t_[j]);
            push("{", token.line);
            emitBody(i + 1, bodyEnd, depth + 1);
            push("}", token.line);
            i = is(t_, close + 1, ";") ? close + 2 : close + 1;
            continue;
          }
        }
      }
      out_.push_back(token);
      ++i;
    }
  }

  const std::vector<Token>& t_;
  std::vector<Token> out_;
};

// i++, ++i, i += 1 and i = i + 1 as one form (i += N); x = x op y as x op= y;
// and the braces and parentheses gone, which a rewrite adds or takes away.
std::vector<Token> rewriteStatements(const std::vector<Token>& t) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& token = t[i];
    const auto sameName = [&](std::size_t j) { return is(t, j, "I") && t[j].name == token.name; };
    if (token.text == "I" && (is(t, i + 1, "++") || is(t, i + 1, "--")) && !is(t, i + 2, "I") &&
        !is(t, i + 2, "N")) {
      out.push_back(token);
      out.push_back({t[i + 1].text == "++" ? "+=" : "-=", "", token.line});
      out.push_back({"N", "", token.line});
      ++i;
      continue;
    }
    if ((token.text == "++" || token.text == "--") && is(t, i + 1, "I") &&
        (out.empty() || out.back().text == ";" || out.back().text == "{" ||
         out.back().text == "}" || out.back().text == "(" || out.back().text == ",")) {
      out.push_back(t[i + 1]);
      out.push_back({token.text == "++" ? "+=" : "-=", "", token.line});
      out.push_back({"N", "", token.line});
      ++i;
      continue;
    }
    if (token.text == "I" && is(t, i + 1, "=") && sameName(i + 2) && i + 3 < t.size()) {
      const std::string& op = t[i + 3].text;
      if (op == "+" || op == "-" || op == "*" || op == "/") {
        out.push_back(token);
        out.push_back({op + "=", "", token.line});
        i += 3;
        continue;
      }
    }
    if (token.text == "{" || token.text == "}" || token.text == "(" || token.text == ")") continue;
    out.push_back(token);
  }
  return out;
}

bool isComparison(std::string_view op) {
  return op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
}

std::string_view negated(std::string_view op) {
  if (op == "<") return ">=";
  if (op == ">=") return "<";
  if (op == ">") return "<=";
  if (op == "<=") return ">";
  return op == "==" ? "!=" : "==";
}

std::string_view mirrored(std::string_view op) {
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op;
}

std::string joined(const std::vector<Token>& t, std::size_t begin, std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) text += t[i].text + " ";
  return text;
}

// The condition of an if or a while in one form: a test of two sides, a > b
// or b < a, with the sides in a fixed order; !(a < b) as a >= b; an empty or
// constant condition as N.
std::vector<Token> canonicalConditions(const std::vector<Token>& t) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    out.push_back(t[i]);
    if ((t[i].text != "if" && t[i].text != "while") || !is(t, i + 1, "(")) continue;
    const std::size_t open = i + 1;
    const std::size_t close = closing(t, open);
    if (close == t.size()) continue;
    std::size_t begin = open + 1;
    std::size_t end = close;
    bool negate = false;
    if (is(t, begin, "!") && is(t, begin + 1, "(") && closing(t, begin + 1) + 1 == end) {
      negate = true;
      begin += 2;
      end -= 1;
    }
    std::size_t at = 0;
    int comparisons = 0;
    int level = 0;
    for (std::size_t j = begin; j < end; ++j) {
      const std::string& x = t[j].text;
      if (x == "(" || x == "[") ++level;
      if (x == ")" || x == "]") --level;
      if (level != 0) continue;
      if (isComparison(x)) {
        ++comparisons;
        at = j;
      } else if (x == "&&" || x == "||" || x == "?" || x == "," || x == "=") {
        comparisons = 2;
      }
    }
    if (begin == end) {
      out.push_back(t[open]);
      out.push_back({"N", "", t[i].line});
      out.push_back(t[close]);
      i = close;
      continue;
    }
    if (comparisons != 1 || at == begin || at + 1 == end) continue;
    std::string_view op = t[at].text;
    if (negate) op = negated(op);
    const bool swap = joined(t, begin, at) > joined(t, at + 1, end);
    if (swap) op = mirrored(op);
    out.push_back(t[open]);
    const auto copy = [&](std::size_t from, std::size_t to) {
      for (std::size_t j = from; j < to; ++j) out.push_back(t[j]);
    };
    swap ? copy(at + 1, end) : copy(begin, at);
    out.push_back({std::string(op), "", t[at].line});
    swap ? copy(begin, at) : copy(at + 1, end);
    out.push_back(t[close]);
    i = close;
  }
  return out;
}

// A function of one statement, `return EXPRESSION;`, put in place of its
// calls (its parameters replaced by the arguments), as a disguise takes a
// term out into a function of its own; the definitions stay.
std::vector<Token> inlineExpressions(const std::vector<Token>& t) {
  struct Function {
    std::vector<std::string> parameters;
    std::size_t from = 0, to = 0;  // the expression
  };
  std::vector<std::pair<std::string, Function>> functions;
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].text == "{") ++depth;
    if (t[i].text == "}") --depth;
    if (depth != 0 || t[i].text != "I" || !is(t, i + 1, "(")) continue;
    const std::size_t close = closing(t, i + 1);
    if (!is(t, close + 1, "{") || !is(t, close + 2, "return")) continue;
    const std::size_t end = closing(t, close + 1);
    if (end == t.size() || !is(t, end - 1, ";") || end - close > 200) continue;
    Function f{{}, close + 3, end - 1};
    for (std::size_t j = i + 2; j < close; ++j)
      if (t[j].text == "I" && (is(t, j + 1, ",") || j + 1 == close))
        f.parameters.push_back(t[j].name);
    bool single = true;
    for (std::size_t j = f.from; j < f.to; ++j) single = single && t[j].text != ";";
    if (single) functions.emplace_back(t[i].name, std::move(f));
    i = end;
  }
  if (functions.empty()) return t;
  std::vector<Token> out;
  for (std::size_t i = 0; i < t.size() && out.size() < kMostTokens; ++i) {
    const Function* f = nullptr;
    if (t[i].text == "I" && is(t, i + 1, "(") && !out.empty() && out.back().text != "T")
      for (const auto& [name, function] : functions)
        if (name == t[i].name) f = &function;
    const std::size_t close = f == nullptr ? t.size() : closing(t, i + 1);
    if (close == t.size()) {
      out.push_back(t[i]);
      continue;
    }
    // The arguments, split at the commas outside brackets.
    std::vector<std::pair<std::size_t, std::size_t>> arguments;
    std::size_t start = i + 2;
    int level = 0;
    for (std::size_t j = i + 2; j <= close; ++j) {
      if (t[j].text == "(") ++level;
      if (t[j].text == ")") --level;
      if ((level == 0 && t[j].text == ",") || j == close) {
        arguments.emplace_back(start, j);
        start = j + 1;
      }
    }
    out.push_back({"(", "", t[i].line});
    for (std::size_t j = f->from; j < f->to; ++j) {
      const auto parameter = std::find(f->parameters.begin(), f->parameters.end(), t[j].name);
      const std::size_t k = static_cast<std::size_t>(parameter - f->parameters.begin());
      if (t[j].text == "I" && parameter != f->parameters.end() && k < arguments.size())
        for (std::size_t a = arguments[k].first; a < arguments[k].second; ++a)
          out.push_back({t[a].text, t[a].name, t[i].line});
      else
        out.push_back({t[j].text, t[j].name, t[i].line});
    }
    out.push_back({")", "", t[i].line});
    i = close;
  }
  return out;
}

}  // namespace

NormalisedProgram normaliseProgram(std::string_view source) {
  const std::vector<Token> declared =
      substituteTemporaries(dropDeclarations(inlineExpressions(tokenize(source))));
  const std::vector<Token> loops = LoopRewriter(declared).run();
  const std::vector<Token> rewritten = rewriteStatements(canonicalConditions(loops));
  NormalisedProgram program;
  program.tokens.reserve(rewritten.size());
  program.lines.reserve(rewritten.size());
  for (const Token& token : rewritten) {
    program.tokens.push_back(token.text);
    program.lines.push_back(token.line);
  }
  return program;
}
