// What a student would type to a program that asks for the entry's
// parameters: the reads of its source (scanf and the like, cin >>) in their
// order, each variable known by its name or by the prompt printed before it.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "runner.h"
#include "runner_internal.h"

namespace {

enum class Answer { Unknown, A, B, E, N, Step, Rows };

struct Named {
  const char* name;
  Answer answer;
};
// Variable names and prompt words, in lower case: the ones students use.
constexpr Named kNames[] = {
    {"a", Answer::A},         {"xa", Answer::A},       {"x0", Answer::A},
    {"xn", Answer::A},        {"x1", Answer::A},       {"xbeg", Answer::A},
    {"xbegin", Answer::A},    {"xstart", Answer::A},   {"xmin", Answer::A},
    {"b", Answer::B},         {"xb", Answer::B},       {"xk", Answer::B},
    {"x2", Answer::B},        {"xend", Answer::B},     {"xfin", Answer::B},
    {"xmax", Answer::B},      {"e", Answer::E},        {"eps", Answer::E},
    {"epsilon", Answer::E},   {"точность", Answer::E}, {"точности", Answer::E},
    {"n", Answer::N},         {"nn", Answer::N},       {"h", Answer::Step},
    {"dx", Answer::Step},     {"step", Answer::Step},  {"шаг", Answer::Step},
    {"m", Answer::Rows},      {"rows", Answer::Rows},  {"nx", Answer::Rows},
    {"points", Answer::Rows}, {"строк", Answer::Rows},
};
// The rows of a table: x from a to b in ten steps.
constexpr int kRows = 11;

bool isWordChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c >= 0x80;
}

std::string lower(std::string_view word) {
  std::string text(word);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The Russian words students use are lower case already, or their first
  // letter is: А..Я in UTF-8 are D0 90..D0 AF, а..п D0 B0..D0 BF, р..я D1 80..D1 8F.
  if (text.size() >= 2 && text[0] == '\xD0') {
    const auto second = static_cast<unsigned char>(text[1]);
    if (second >= 0x90 && second <= 0x9F) text[1] = static_cast<char>(second + 0x20);
    if (second >= 0xA0 && second <= 0xAF) {
      text[0] = '\xD1';
      text[1] = static_cast<char>(second - 0x20);
    }
  }
  return text;
}

Answer answerOf(std::string_view word) {
  const std::string name = lower(word);
  for (const Named& named : kNames)
    if (name == named.name) return named.answer;
  return Answer::Unknown;
}

// The source without comments; string literals kept.
std::string withoutComments(const std::string& source) {
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '"' || source[i] == '\'') {
      const char quote = source[i];
      text += source[i++];
      for (; i < source.size() && source[i] != quote && source[i] != '\n'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) text += source[i++];
        text += source[i];
      }
      if (i < source.size()) text += source[i];
    } else if (source.compare(i, 2, "//") == 0) {
      while (i < source.size() && source[i] != '\n') ++i;
      text += '\n';
    } else if (source.compare(i, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", i + 2);
      i = end == std::string::npos ? source.size() : end + 1;
      text += ' ';
    } else {
      text += source[i];
    }
  }
  return text;
}

// The parameter words of a prompt, in order ("Введите a, b, E и N").
std::vector<Answer> promptAnswers(std::string_view prompt) {
  std::vector<Answer> answers;
  for (std::size_t i = 0; i < prompt.size();) {
    if (!isWordChar(static_cast<unsigned char>(prompt[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < prompt.size() && isWordChar(static_cast<unsigned char>(prompt[end]))) ++end;
    const Answer answer = answerOf(prompt.substr(i, end - i));
    if (answer != Answer::Unknown) answers.push_back(answer);
    i = end;
  }
  return answers;
}

// The variable an argument of a read names: the last word of "&x", "&p.a",
// "x[0]".
std::string variableOf(std::string_view argument) {
  std::string last;
  for (std::size_t i = 0; i < argument.size();) {
    if (!isWordChar(static_cast<unsigned char>(argument[i])) ||
        std::isdigit(static_cast<unsigned char>(argument[i]))) {
      // A subscript names no variable of its own.
      if (argument[i] == '[') break;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < argument.size() && isWordChar(static_cast<unsigned char>(argument[end]))) ++end;
    last = std::string(argument.substr(i, end - i));
    i = end;
  }
  return last;
}

struct Read {
  std::vector<std::string> variables;
  std::string prompt;  // the last text printed before it
};

// The argument list of a call from its "(": the arguments at depth 0;
// `close` is set to its ")".
std::vector<std::string> argumentsAt(const std::string& text, std::size_t open,
                                     std::size_t* close) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      if (c == '"') quoted = false;
      arguments.back() += c;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(' && depth++ == 0) continue;
    if (c == ')' && --depth == 0) {
      *close = i;
      return arguments;
    }
    if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  *close = text.size();
  return {};
}

// The reads of the source, in order, each with the prompt before it.
std::vector<Read> readsOf(const std::string& source) {
  const std::string text = withoutComments(source);
  std::vector<Read> reads;
  std::string prompt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) break;
      prompt = text.substr(i + 1, end - i - 1);
      i = end;
      continue;
    }
    if (!isWordChar(static_cast<unsigned char>(text[i])) ||
        (i > 0 && isWordChar(static_cast<unsigned char>(text[i - 1]))))
      continue;
    std::size_t end = i;
    while (end < text.size() && isWordChar(static_cast<unsigned char>(text[end]))) ++end;
    const std::string word = text.substr(i, end - i);
    Read read{{}, prompt};
    if (word == "scanf" || word == "scanf_s" || word == "fscanf" || word == "fscanf_s") {
      std::size_t open = end;
      while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
      if (open >= text.size() || text[open] != '(') continue;
      std::size_t close = open;
      std::vector<std::string> arguments = argumentsAt(text, open, &close);
      const std::size_t first = word[0] == 'f' ? 2 : 1;  // after stdin and the format
      for (std::size_t a = first; a < arguments.size(); ++a)
        read.variables.push_back(variableOf(arguments[a]));
      i = close;
    } else if (word == "cin") {
      std::size_t at = end;
      while (true) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (text.compare(at, 2, ">>") != 0) break;
        at += 2;
        std::size_t stop = at;
        while (stop < text.size() && text[stop] != ';' && text.compare(stop, 2, ">>") != 0) ++stop;
        read.variables.push_back(variableOf(std::string_view(text).substr(at, stop - at)));
        at = stop;
      }
      i = at;
    } else {
      i = end - 1;
      continue;
    }
    if (!read.variables.empty()) reads.push_back(read);
  }
  return reads;
}

}  // namespace

std::string answeredInput(const std::string& source, const EntryAnswers& entry,
                          std::string* typed) {
  typed->clear();
  std::string input;
  for (const Read& read : readsOf(source)) {
    const std::vector<Answer> prompted = promptAnswers(read.prompt);
    for (std::size_t v = 0; v < read.variables.size(); ++v) {
      Answer answer = answerOf(read.variables[v]);
      // A name that says nothing (x, y, z): the prompt's words in their order.
      if (answer == Answer::Unknown && prompted.size() >= read.variables.size())
        answer = prompted[v];
      std::string name, value;
      switch (answer) {
        case Answer::A:
          name = "a", value = shortNumber(entry.a);
          break;
        case Answer::B:
          name = "b", value = shortNumber(entry.b);
          break;
        case Answer::E:
          name = "E", value = shortNumber(entry.E);
          break;
        case Answer::N:
          name = "N", value = std::to_string(entry.N);
          break;
        case Answer::Step:
          name = "h", value = shortNumber((static_cast<double>(entry.b) - entry.a) / (kRows - 1));
          break;
        case Answer::Rows:
          name = "строк", value = std::to_string(kRows);
          break;
        case Answer::Unknown:
          // What it asks is not the entry's: nothing is typed.
          typed->clear();
          return "";
      }
      input += value + (v + 1 < read.variables.size() ? " " : "\n");
      *typed += (typed->empty() ? "" : " ") + name + "=" + value;
    }
  }
  return input;
}
