// What standard output is, in a Windows console, for the command-line mode's
// pictures and long lists. Text reaches a console window as characters
// (writeText), so every character shows; colours where the console takes
// escape sequences.
#include <windows.h>

#include <cstdio>

#include "console.h"
#include "text.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

bool isConsole(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

StandardOutput describeStandardOutput() {
  StandardOutput out{false, kDefaultColumns, kDefaultRows, false, true};
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  out.terminal = isConsole(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out.terminal && GetConsoleScreenBufferInfo(handle, &info)) {
    out.columns = info.srWindow.Right - info.srWindow.Left + 1;
    out.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  out.colour = out.terminal && coloursWanted(stdout, ColourTest::stream);
  return out;
}

bool standardStreamsAreTerminal() {
  return isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE);
}
