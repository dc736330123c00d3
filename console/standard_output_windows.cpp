// What standard output is, in a Windows console, for the command-line mode's
// pictures and long lists. Asks and changes nothing else: colours only where
// the console already takes escape sequences, UTF-8 only where its code page
// is UTF-8.
#include <windows.h>

#include <cstdlib>

#include "console.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

}  // namespace

StandardOutput describeStandardOutput() {
  StandardOutput out{false, kDefaultColumns, kDefaultRows, false, false};
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  out.terminal = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out.terminal && GetConsoleScreenBufferInfo(handle, &info)) {
    out.columns = info.srWindow.Right - info.srWindow.Left + 1;
    out.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  const char* noColour = std::getenv("NO_COLOR");
  out.colour = out.terminal && (noColour == nullptr || *noColour == '\0') &&
               (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  out.utf8 = !out.terminal || GetConsoleOutputCP() == CP_UTF8;
  return out;
}
