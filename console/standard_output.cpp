// What standard output is, for the command-line mode's pictures and long
// lists: the only place that asks the system about it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "console.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

int positiveNumber(const std::string& text, int otherwise) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value > 0 && value < 10000 ? static_cast<int>(value)
                                                                     : otherwise;
}

// As the interactive terminal decides: a locale that names no character set
// (C, POSIX, unset) says nothing, and nearly every terminal today takes UTF-8;
// one that names another set is believed.
bool localeIsUtf8() {
  std::string locale = environment("LC_ALL");
  if (locale.empty()) locale = environment("LC_CTYPE");
  if (locale.empty()) locale = environment("LANG");
  if (locale.empty() || locale == "C" || locale == "POSIX") return true;
  std::string lower;
  for (char c : locale) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

StandardOutput describeStandardOutput() {
  StandardOutput out{};
  out.terminal = isatty(STDOUT_FILENO) != 0;
  out.columns = positiveNumber(environment("COLUMNS"), kDefaultColumns);
  out.rows = positiveNumber(environment("LINES"), kDefaultRows);
  winsize size = {};
  if (out.terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    out.columns = size.ws_col;
    out.rows = size.ws_row;
  }
  const std::string term = environment("TERM");
  out.colour = out.terminal && environment("NO_COLOR").empty() && !term.empty() && term != "dumb";
  out.utf8 = localeIsUtf8();
  return out;
}

bool standardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}
