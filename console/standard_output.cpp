// What standard output is, for the command-line mode's pictures and long
// lists: the only place that asks the system about it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console.h"
#include "text.h"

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
  out.colour = coloursWanted(stdout, ColourTest::streamAndTerm);
  out.utf8 = localeNamesUtf8();
  return out;
}

bool standardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}
