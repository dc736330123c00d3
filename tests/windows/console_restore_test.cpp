// The Windows console backend puts the console back on every way out: run in
// a console window (tests/windows/console_test.sh, case restore), it sets the
// console to settings of its own, opens and closes the backend after an Esc
// and after a Ctrl-C, and compares the settings each time. (wine delivers no
// Ctrl-Break that a program generates; the backend takes it as it takes Ctrl-C.)
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "console.h"

namespace {

struct Settings {
  DWORD inputMode, outputMode;
  UINT inputCodePage, outputCodePage;
  CONSOLE_CURSOR_INFO cursor;
  WORD attributes;
  HANDLE shown;  // written through the standard output handle: the buffer on view
};

Settings current() {
  Settings s = {};
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &s.inputMode);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &s.outputMode);
  s.inputCodePage = GetConsoleCP();
  s.outputCodePage = GetConsoleOutputCP();
  GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &s.cursor);
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
  s.attributes = info.wAttributes;
  return s;
}

int failures = 0;

void expect(bool holds, const std::string& what, const char* exitName) {
  if (holds) return;
  std::printf("FAILED after %s: %s\n", exitName, what.c_str());
  ++failures;
}

void compare(const Settings& before, const char* exitName) {
  const Settings after = current();
  expect(after.inputMode == before.inputMode, "input mode", exitName);
  expect(after.outputMode == before.outputMode, "output mode", exitName);
  expect(after.inputCodePage == before.inputCodePage, "input code page", exitName);
  expect(after.outputCodePage == before.outputCodePage, "output code page", exitName);
  expect(after.cursor.dwSize == before.cursor.dwSize &&
             after.cursor.bVisible == before.cursor.bVisible,
         "cursor", exitName);
  expect(after.attributes == before.attributes, "colours", exitName);
}

// Opens the backend, draws, lets `stop` end the key reading, closes it.
void run(const char* exitName, DWORD controlEvent, int signal) {
  const Settings before = current();
  std::string reason;
  if (!openTerminal(&reason)) {
    expect(false, "cannot open: " + reason, exitName);
    return;
  }
  expect(current().inputMode != before.inputMode, "the backend kept the line mode", exitName);
  resetConsole();
  setTextAttr(0x1E);
  conPrintf("%s", exitName);
  int key = 0;
  if (signal == 0) {
    key = getKey();  // the test types Esc
    expect(key == kKeyEscape, "Esc read as " + std::to_string(key), exitName);
  } else {
    GenerateConsoleCtrlEvent(controlEvent, 0);
    key = getKey();
    expect(key == kKeyEndOfInput, "the stop read as " + std::to_string(key), exitName);
  }
  closeTerminal();
  expect(terminalStopSignal() == signal, "stop signal " + std::to_string(terminalStopSignal()),
         exitName);
  compare(before, exitName);
}

}  // namespace

int main() {
  // Settings unlike any default, so that a backend that sets defaults is caught.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleTextAttribute(output, 0x2E);
  const CONSOLE_CURSOR_INFO cursor = {60, TRUE};
  SetConsoleCursorInfo(output, &cursor);
  SetConsoleCP(1251);
  SetConsoleOutputCP(866);
  std::printf("ready\n");
  std::fflush(stdout);
  run("Esc", 0, 0);
  run("Ctrl-C", CTRL_C_EVENT, SIGINT);
  std::printf(failures == 0 ? "restore: all passed\n" : "restore: %d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
