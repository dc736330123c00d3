// What standard output is, in a Windows console, for the command-line mode's
// pictures and long lists. Text reaches a console window as characters
// (writeText), so every character shows; colours in escape sequences, which
// writeText turns into the console's attributes where it does not take them.
#include <conio.h>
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
    // A console moves to the next line as soon as a line fills its last
    // column, and a newline after that leaves an empty line: text keeps off
    // the last column.
    out.columns = info.srWindow.Right - info.srWindow.Left;
    out.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  out.colour = out.terminal && coloursWanted(stdout, ColourTest::stream);
  out.fullFont = showsEveryCharacter(stdout);
  return out;
}

bool standardStreamsAreTerminal() {
  return isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE);
}

void waitBeforeClosing() {
  if (!standardStreamsAreTerminal()) return;
  writeText(stdout, "Нажмите любую клавишу, чтобы закрыть окно.");
  std::fflush(stdout);
  // A key typed before the question does not count.
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  _getch();
  writeText(stdout, "\n");
}
