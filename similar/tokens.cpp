// A C or C++ program as tokens: comments and layout dropped, names and
// literals reduced to their classes, each token with its line.
#include "tokens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "similar.h"

namespace {

bool isNameStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool isNamePart(unsigned char c) {
  return std::isalnum(c) || c == '_' || c >= 0x80;
}

// Skips a literal quoted by `quote` from `at` (on the quote); returns the
// index after it. A line break ends an unterminated one.
std::size_t skipQuoted(std::string_view s, std::size_t at, char quote, int* line) {
  std::size_t i = at + 1;
  while (i < s.size() && s[i] != quote && s[i] != '\n') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] == '\n') ++*line;
      ++i;
    }
    ++i;
  }
  return i < s.size() && s[i] == quote ? i + 1 : i;
}

}  // namespace

// The source as tokens: comments and preprocessor lines skipped, names
// classed, literals and constants as N or S, a string's text as written in
// its name.
std::vector<Token> tokenize(std::string_view s, std::vector<Token>* comments) {
  std::vector<Token> tokens;
  const auto comment = [&](std::size_t from, std::size_t to, int at) {
    if (comments != nullptr) comments->push_back({"C", std::string(s.substr(from, to - from)), at});
  };
  int line = 1;
  bool lineStart = true;
  std::size_t i = 0;
  while (i < s.size() && tokens.size() < kMostTokens) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
    } else if (std::isspace(c)) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      const std::size_t start = i;
      while (i < s.size() && s[i] != '\n') ++i;
      comment(start + 2, i, line);
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
      comment(i + 2, end == std::string_view::npos ? s.size() : end, line);
      line += static_cast<int>(std::count(s.begin() + i, s.begin() + stop, '\n'));
      i = stop;
    } else if (c == '#' && lineStart) {
      // A preprocessor line, with its continuations.
      while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          ++line;
          ++i;
        }
        ++i;
      }
    } else if (c == '"' || c == '\'') {
      const int first = line;
      const std::size_t start = i;
      i = skipQuoted(s, i, static_cast<char>(c), &line);
      tokens.push_back({"S", std::string(s.substr(start, i - start)), first});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(s[i + 1]))) {
      while (i < s.size() &&
             (isNamePart(s[i]) || s[i] == '.' ||
              ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
        ++i;
      tokens.push_back({"N", "", line});
    } else if (isNameStart(c)) {
      const std::size_t start = i;
      while (i < s.size() && isNamePart(s[i])) ++i;
      const std::string_view word = s.substr(start, i - start);
      if (i < s.size() && (s[i] == '"' || s[i] == '\'') &&
          (word == "L" || word == "u" || word == "U" || word == "u8" || word == "R"))
        continue;  // a literal's prefix
      if (among(kDroppedWords, word)) continue;
      if (among(kKeptWords, word))
        tokens.push_back({std::string(word), "", line});
      else if (among(kTypeWords, word))
        tokens.push_back({"T", "", line});
      else if (word == "M_PI" || word == "M_E" || word == "true" || word == "false" ||
               word == "NULL" || word == "nullptr")
        tokens.push_back({"N", "", line});
      else if (word == "using" || word == "namespace")
        tokens.push_back({std::string(word), "", line});
      else
        tokens.push_back({"I", std::string(word), line});
    } else {
      std::size_t length = 1;
      for (std::string_view op : kOperators)
        if (s.compare(i, op.size(), op) == 0) {
          length = op.size();
          break;
        }
      const std::string_view op = s.substr(i, length);
      i += length;
      if (op != "::") tokens.push_back({std::string(op), "", line});
    }
    if (c != '\n' && !std::isspace(c)) lineStart = false;
  }
  return tokens;
}
