// What a disguise adds without changing what is computed: an expression split
// into temporaries (t = a * b; s += t / c;) put back in one piece, and the
// variables that are set but never read (a counter of no use) gone with the
// statements that set them.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "tokens.h"

namespace {

bool assignment(const std::string& op) {
  return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=";
}

bool statementStart(const std::vector<Token>& t, std::size_t i) {
  if (i == 0) return true;
  const std::string& before = t[i - 1].text;
  return before == ";" || before == "{" || before == "}" || before == ")";
}

// A statement longer than this many tokens is left as it is: whatever a
// file holds, finding the statements stays linear.
constexpr std::size_t kLongestStatement = 200;

// The end (its ';') of the statement `NAME op ...;` at i, or 0 where the
// statement is no plain one (a brace inside, none before the end, or too
// long).
std::size_t statementEnd(const std::vector<Token>& t, std::size_t i) {
  for (std::size_t j = i; j < t.size() && j < i + kLongestStatement; ++j) {
    if (t[j].text == ";") return j;
    if (t[j].text == "{" || t[j].text == "}") return 0;
  }
  return 0;
}

// Whether the name at i is read first in what is assigned or returned (s +=
// t;, q = t / k;, s = s + t;, return t;), where its expression put in its place keeps the order of
// what it combines (in a * t + b it would not). Read elsewhere (a printed
// y, a loop's step) it stays: put in there, the exercise's own expressions
// make independent programs alike.
bool wholeOperand(const std::vector<Token>& t, std::size_t i) {
  if (i == 0) return false;
  const std::string& before = t[i - 1].text;
  // x = x + t as x += t.
  const bool accumulated = (before == "+" || before == "-" || before == "*" || before == "/") &&
                           i >= 4 && t[i - 2].text == "I" && t[i - 3].text == "=" &&
                           t[i - 4].text == "I" && t[i - 4].name == t[i - 2].name;
  return assignment(before) || accumulated || before == "return";
}

struct Uses {
  int assigned = 0;              // as NAME = ...; at a statement's start
  int changed = 0;               // as NAME op= ...;, NAME++; at a statement's start
  int read = 0;                  // anywhere else
  std::size_t from = 0, to = 0;  // the expression of its one assignment
  std::size_t at = 0;            // the last read
};

// An expression of a temporary, put in at most this deep into another's.
constexpr int kDeepest = 8;

bool step(const std::string& op) {
  return op == "++" || op == "--";
}

}  // namespace

std::vector<Token> substituteTemporaries(const std::vector<Token>& t) {
  std::unordered_map<std::string, Uses> uses;
  // Where a statement starts: 1 NAME op ...;, 2 NAME++; or ++NAME;
  std::vector<char> statement(t.size(), 0);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (step(t[i].text) && statementStart(t, i) && i + 2 < t.size() && t[i + 1].text == "I" &&
        t[i + 2].text == ";") {
      statement[i] = 2;
      ++uses[t[++i].name].changed;
      continue;
    }
    if (t[i].text != "I") continue;
    Uses& u = uses[t[i].name];
    const bool start = statementStart(t, i) && i + 1 < t.size();
    if (start && assignment(t[i + 1].text) && statementEnd(t, i) != 0) {
      statement[i] = 1;
      // x = x op y: x changed, not read.
      if (t[i + 1].text == "=" && i + 3 < t.size() && t[i + 2].text == "I" &&
          t[i + 2].name == t[i].name && t[i + 3].text != ";") {
        ++u.changed;
        i += 2;
      } else if (t[i + 1].text == "=") {
        if (++u.assigned == 1) u.from = i + 2, u.to = statementEnd(t, i);
      } else {
        ++u.changed;
      }
    } else if (start && step(t[i + 1].text) && i + 2 < t.size() && t[i + 2].text == ";") {
      statement[i] = 2;
      ++u.changed;
    } else {
      ++u.read;
      u.at = i;
    }
  }
  // A temporary: set once, never changed, read once after it is set, its
  // expression free of itself.
  const auto temporary = [&](const std::string& name) -> const Uses* {
    const auto found = uses.find(name);
    if (found == uses.end()) return nullptr;
    const Uses& u = found->second;
    if (u.assigned != 1 || u.changed != 0 || u.read != 1 || u.at < u.to || u.to - u.from < 3 ||
        !wholeOperand(t, u.at))
      return nullptr;
    for (std::size_t j = u.from; j < u.to; ++j)
      if (t[j].text == "I" && t[j].name == name) return nullptr;
    return &u;
  };
  std::vector<Token> out;
  out.reserve(t.size());
  const auto emit = [&](auto&& self, std::size_t from, std::size_t to, int line,
                        int depth) -> void {
    for (std::size_t j = from; j < to && out.size() < kMostTokens; ++j) {
      const Uses* u = t[j].text == "I" && depth < kDeepest ? temporary(t[j].name) : nullptr;
      if (u == nullptr || statement[j] != 0) {
        out.push_back({t[j].text, t[j].name, line < 0 ? t[j].line : line});
        continue;
      }
      const int at = line < 0 ? t[j].line : line;
      out.push_back({"(", "", at});
      self(self, u->from, u->to, at, depth + 1);
      out.push_back({")", "", at});
    }
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (statement[i] != 0) {
      const Uses& u = uses[t[i + (statement[i] == 2 && step(t[i].text))].name];
      // A temporary's assignment goes where it is read; a variable never
      // read goes with every statement that sets it.
      if ((statement[i] == 1 && temporary(t[i].name) != nullptr) || u.read == 0) {
        i = statement[i] == 2 ? i + 2 : statementEnd(t, i);
        continue;
      }
    }
    const std::size_t end = statement[i] == 1 ? statementEnd(t, i) + 1 : i + 1;
    emit(emit, i, end, -1, 0);
    i = end - 1;
  }
  return out;
}
