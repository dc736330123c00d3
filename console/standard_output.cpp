// What standard output is, for the command-line mode's pictures and long
// lists: the only place that asks the system about it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "text.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
// A size named in the environment is capped: a pipe has no size of its own,
// and COLUMNS=9999 must not make a picture of 9999 x 9999 cells.
constexpr int kLargestColumns = 500;
constexpr int kLargestRows = 200;

// A positive number no larger than largest, or otherwise.
int sizeFrom(const std::string& text, int largest, int otherwise) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value <= 0) return otherwise;
  return errno == ERANGE || value > largest ? largest : static_cast<int>(value);
}

}  // namespace

StandardOutput describeStandardOutput() {
  StandardOutput out{};
  out.terminal = isatty(STDOUT_FILENO) != 0;
  out.columns = sizeFrom(environmentValue("COLUMNS"), kLargestColumns, kDefaultColumns);
  out.rows = sizeFrom(environmentValue("LINES"), kLargestRows, kDefaultRows);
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

void waitBeforeClosing() {
  if (!standardStreamsAreTerminal()) return;
  // The terminal reads whole lines: a key is a line.
  writeText(stdout, "Нажмите Enter, чтобы закончить.");
  std::fflush(stdout);
  for (int c = std::getchar(); c != '\n' && c != EOF;) c = std::getchar();
}
