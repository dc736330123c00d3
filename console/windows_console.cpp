// The console in a Windows console window. The program draws on a screen
// buffer of its own, cells written with WriteConsoleOutputW; keys come from
// ReadConsoleInputW. The user's own buffer is left alone while the program runs
// and gets the last screen when it ends, so that it stays in the window, with
// modes, cursor, colours and code pages as they were.
//
// Ctrl-C, Ctrl-Break and closing the window run the control handler on a
// thread of its own: it only records the stop and wakes the key reader, which
// reports end of input; the program then closes the console as on any exit.
// The stop is reported as the C runtime's signal for it: SIGINT for Ctrl-C,
// SIGBREAK for Ctrl-Break, SIGTERM for closing the window, logging off or
// shutting down.
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "console.h"
#include "screen_view.h"
#include "text.h"

namespace {

constexpr DWORD kCloseWaitMs = 4000;  // Windows ends the process 5 s after a close event
constexpr WORD kStatusAttr = 0x70;    // black on light grey, the reverse of the usual
constexpr DWORD kCursorSize = 25;     // percent of the cell, the console's usual

// What the program found when it took the console, and puts back.
struct SavedConsole {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor = {};
  WORD attributes = 0x07;
};

// Everything the backend holds while the console is open, and what it has
// set up, so that one teardown undoes exactly that.
struct WindowsConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;  // the user's screen buffer
  HANDLE screen = nullptr;  // the program's own, active while it runs
  SavedConsole saved;
  bool open = false;               // the program's buffer is active and the modes are its own
  bool handlersInstalled = false;  // the control handler, the crash filter, SIGABRT's handler
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

  // Set from the control handler's thread.
  volatile LONG stopSignal = 0;
  HANDLE wakeEvent = nullptr;    // a stop was recorded
  HANDLE closedEvent = nullptr;  // the console is back as it was

  wchar_t glyph[256] = {};  // what each code page 866 byte is drawn as

  // The part of the screen on view, as on a small terminal.
  ScreenView view;
  COORD window = {kScreenColumns, kScreenRows};  // the window's size in cells
  Screen lastShown = {};
  std::vector<CHAR_INFO> cells;  // the window's cells as last drawn

  int repeatedKey = 0;  // a key held down arrives once with its count
  int repeats = 0;
};

WindowsConsole state;

// Puts the user's console back: buffer, modes, code pages, cursor, colours.
// Used by every way out, the crash filter included, so it only calls the
// console and leaves memory alone.
void restoreConsole() {
  if (!state.open) return;
  state.open = false;
  SetConsoleActiveScreenBuffer(state.output);
  SetConsoleMode(state.input, state.saved.inputMode);
  SetConsoleMode(state.output, state.saved.outputMode);
  if (GetConsoleCP() != state.saved.inputCodePage) SetConsoleCP(state.saved.inputCodePage);
  if (GetConsoleOutputCP() != state.saved.outputCodePage)
    SetConsoleOutputCP(state.saved.outputCodePage);
  SetConsoleCursorInfo(state.output, &state.saved.cursor);
  SetConsoleTextAttribute(state.output, state.saved.attributes);
}

LONG WINAPI restoreAfterCrash(EXCEPTION_POINTERS* exception) {
  restoreConsole();
  return state.previousFilter != nullptr ? state.previousFilter(exception)
                                         : EXCEPTION_CONTINUE_SEARCH;
}

void restoreOnAbort(int) {
  restoreConsole();
}

void recordStop(int signal) {
  InterlockedCompareExchange(&state.stopSignal, signal, 0);
  SetEvent(state.wakeEvent);
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      recordStop(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      recordStop(SIGBREAK);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: give the program the time to
      // put the console back first.
      recordStop(SIGTERM);
      WaitForSingleObject(state.closedEvent, kCloseWaitMs);
      return TRUE;
  }
  return FALSE;
}

void buildGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = cp866ToUtf8(std::string(1, static_cast<char>(b)));
    wchar_t c = L'?';
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &c, 1);
    state.glyph[b] = c < 0x20 || c == 0x7F ? L' ' : c;
  }
}

WORD lookOf(unsigned short attr) {
  return attr == kConsoleAttr ? state.saved.attributes : static_cast<WORD>(attr & 0xFF);
}

// The window's size now, in cells.
COORD windowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.screen, &info)) return state.window;
  return {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

// Asks for a window of at least 80 x 60 where the console can have one (the
// classic console; a larger window is kept), then makes the buffer exactly the
// window, so that nothing scrolls but the view.
void sizeScreen() {
  const COORD largest = GetLargestConsoleWindowSize(state.screen);
  const COORD now = windowSize();
  COORD wanted = {std::max<SHORT>(now.X, kScreenColumns), std::max<SHORT>(now.Y, kScreenRows)};
  if (largest.X > 0 && largest.Y > 0)
    wanted = {std::min(wanted.X, largest.X), std::min(wanted.Y, largest.Y)};
  if (wanted.X != now.X || wanted.Y != now.Y) {
    SetConsoleScreenBufferSize(state.screen,
                               {std::max(now.X, wanted.X), std::max(now.Y, wanted.Y)});
    const SMALL_RECT window = {0, 0, static_cast<SHORT>(wanted.X - 1),
                               static_cast<SHORT>(wanted.Y - 1)};
    SetConsoleWindowInfo(state.screen, TRUE, &window);
  }
  state.window = windowSize();
  SetConsoleScreenBufferSize(state.screen, state.window);
}

// Sizes the view to the window; `followCursor` brings the cursor into it,
// keeping as much of the top of the screen as possible.
void fitWindowView(bool followCursor) {
  fitView(&state.view, state.window.Y, state.window.X, followCursor);
}

void drawStatusLine(CHAR_INFO* line, int width) {
  const std::wstring text = viewStatusText(state.view, true);
  const int length = static_cast<int>(text.size());
  for (int c = 0; c < width; ++c) {
    line[c].Char.UnicodeChar = c < length ? text[c] : L' ';
    line[c].Attributes = kStatusAttr;
  }
}

void draw() {
  const int width = state.window.X, height = state.window.Y;
  if (width <= 0 || height <= 0) return;
  std::vector<CHAR_INFO>& cells = state.cells;
  cells.resize(static_cast<std::size_t>(width) * height);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      CHAR_INFO& shown = cells[r * width + c];
      if (r < state.view.rows && c < state.view.columns) {
        const ScreenCell& cell = console.cells[state.view.top + r][state.view.left + c];
        shown.Char.UnicodeChar = state.glyph[cell.ch];
        shown.Attributes = lookOf(cell.attr);
      } else {
        shown.Char.UnicodeChar = L' ';
        shown.Attributes = state.saved.attributes;
      }
    }
  }
  if (state.view.statusLine) drawStatusLine(&cells[(height - 1) * width], width);
  SMALL_RECT region = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  WriteConsoleOutputW(state.screen, cells.data(), state.window, {0, 0}, &region);

  const int row = console.cursorY - 1 - state.view.top;
  const int column = console.cursorX - 1 - state.view.left;
  const bool visible = console.cursorType != kCursorHidden && row >= 0 && row < state.view.rows &&
                       column >= 0 && column < state.view.columns;
  if (visible)
    SetConsoleCursorPosition(state.screen, {static_cast<SHORT>(column), static_cast<SHORT>(row)});
  const CONSOLE_CURSOR_INFO cursor = {kCursorSize, visible ? TRUE : FALSE};
  SetConsoleCursorInfo(state.screen, &cursor);
}

void present() {
  const bool changed = !console.sameAs(state.lastShown);
  if (changed) state.lastShown = console;
  fitWindowView(changed);
  draw();
}

void applyResize() {
  const COORD now = windowSize();
  if (now.X == state.window.X && now.Y == state.window.Y) return;
  state.window = now;
  SetConsoleScreenBufferSize(state.screen, state.window);
  fitWindowView(true);
  draw();
}

void pageWindowView(int direction) {
  if (pageView(&state.view, state.window.Y, state.window.X, direction)) draw();
}

// Which way a key event pages the view: -1 up, 1 down, 0 not at all.
int pageDirection(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return 0;
  if (key.wVirtualKeyCode == VK_PRIOR) return -1;
  if (key.wVirtualKeyCode == VK_NEXT) return 1;
  return 0;
}

// The console's code for a key event; 0 for events the program never sees.
int consoleKey(const KEY_EVENT_RECORD& key) {
  const wchar_t c = key.uChar.UnicodeChar;
  // A character typed as Alt and digits on the keypad arrives as Alt is let go.
  if (!key.bKeyDown)
    return key.wVirtualKeyCode == VK_MENU && c != 0 ? characterKey(state.glyph, c) : 0;
  switch (key.wVirtualKeyCode) {
    case VK_RETURN:
      return kKeyEnter;
    case VK_ESCAPE:
      return kKeyEscape;
    case VK_BACK:
      return kKeyBackspace;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return 0;
  }
  return c != 0 ? characterKey(state.glyph, c) : kKeyOther;
}

int readKey() {
  for (;;) {
    if (state.stopSignal != 0) return kKeyEndOfInput;
    if (state.repeats > 0) {
      --state.repeats;
      return state.repeatedKey;
    }
    const HANDLE waits[2] = {state.input, state.wakeEvent};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) continue;
    if (woken != WAIT_OBJECT_0) return kKeyEndOfInput;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(state.input, &record, 1, &count)) return kKeyEndOfInput;
    if (count == 0) continue;
    if (record.EventType != KEY_EVENT) {
      // A new buffer size, or focus and menu events, which a classic console
      // sends around the resizing of its window: the window may have changed.
      applyResize();
    } else if (const int direction = pageDirection(record.Event.KeyEvent); direction != 0) {
      pageWindowView(direction);
    } else {
      const int code = consoleKey(record.Event.KeyEvent);
      if (code == 0) continue;
      const WORD times = record.Event.KeyEvent.wRepeatCount;
      if (times > 1 && record.Event.KeyEvent.bKeyDown) {
        state.repeatedKey = code;
        state.repeats = times - 1;
      }
      return code;
    }
  }
}

void ringBell() {
  MessageBeep(MB_OK);
}

// The window's size is asked for once, when the console opens.
void ignoreMode(int) {}

// Writes the part of the screen that was on view into the user's buffer at its
// cursor, in its colours, so it stays in the window. Blank rows at the end and
// blanks in the console's own colours at the ends of rows are left out.
void writeLastPicture() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.output, &info)) return;
  const int bufferWidth = info.dwSize.X;
  // Where the user's text ended, said again: the window showed the program's
  // buffer until now.
  SetConsoleCursorPosition(state.output, info.dwCursorPosition);
  const int lastRow = lastPictureRow(state.view);
  for (int r = state.view.top; r <= lastRow; ++r) {
    const ScreenCell* row = console.cells[r];
    const int end =
        pictureRowEnd(state.view, r, [](unsigned short attr) { return attr == kConsoleAttr; });
    DWORD written = 0;
    for (int c = state.view.left; c < end;) {
      int runEnd = c;
      wchar_t run[kScreenColumns];
      while (runEnd < end && row[runEnd].attr == row[c].attr) {
        run[runEnd - c] = state.glyph[row[runEnd].ch];
        ++runEnd;
      }
      SetConsoleTextAttribute(state.output, lookOf(row[c].attr));
      WriteConsoleW(state.output, run, static_cast<DWORD>(runEnd - c), &written, nullptr);
      c = runEnd;
    }
    SetConsoleTextAttribute(state.output, state.saved.attributes);
    // A row as wide as the buffer has already moved the cursor to the next.
    if (end - state.view.left < bufferWidth)
      WriteConsoleW(state.output, L"\r\n", 2, &written, nullptr);
  }
}

// Undoes whatever part of openTerminal happened, in reverse order. With
// `leavePicture` the last screen stays in the user's buffer.
void tearDown(bool leavePicture) {
  const bool wasOpen = state.open;
  restoreConsole();
  if (wasOpen && leavePicture) writeLastPicture();
  if (state.screen != nullptr) {
    CloseHandle(state.screen);
    state.screen = nullptr;
  }
  if (state.handlersInstalled) {
    std::signal(SIGABRT, SIG_DFL);
    SetUnhandledExceptionFilter(state.previousFilter);
    clearConsoleBackend();
    SetEvent(state.closedEvent);
    SetConsoleCtrlHandler(onControl, FALSE);
    state.handlersInstalled = false;
  }
}

}  // namespace

bool openTerminal(std::string* reason) {
  if (state.open) return true;
  state.input = GetStdHandle(STD_INPUT_HANDLE);
  state.output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(state.input, &state.saved.inputMode) ||
      !GetConsoleMode(state.output, &state.saved.outputMode) ||
      !GetConsoleScreenBufferInfo(state.output, &info)) {
    *reason = "standard input and output are not a console window";
    return false;
  }
  state.saved.attributes = info.wAttributes;
  state.saved.inputCodePage = GetConsoleCP();
  state.saved.outputCodePage = GetConsoleOutputCP();
  GetConsoleCursorInfo(state.output, &state.saved.cursor);

  state.screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (state.screen == INVALID_HANDLE_VALUE) {
    state.screen = nullptr;
    *reason = "the console refused a screen buffer (error " + std::to_string(GetLastError()) + ")";
    tearDown(false);
    return false;
  }
  if (state.wakeEvent == nullptr) state.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (state.closedEvent == nullptr) state.closedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(state.closedEvent);
  state.stopSignal = 0;
  buildGlyphs();

  // Keys one by one, window-size events, Ctrl-C to the handler; no mouse
  // selection that would freeze the screen.
  state.open = true;
  SetConsoleMode(state.input, ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleActiveScreenBuffer(state.screen);
  SetConsoleCtrlHandler(onControl, TRUE);
  state.previousFilter = SetUnhandledExceptionFilter(restoreAfterCrash);
  std::signal(SIGABRT, restoreOnAbort);
  state.handlersInstalled = true;

  sizeScreen();
  state.lastShown = console;
  state.view.top = state.view.left = 0;
  state.repeats = 0;
  fitWindowView(true);
  setConsoleBackend({readKey, present, ringBell, ignoreMode});
  return true;
}

void closeTerminal() {
  if (state.open) tearDown(true);
}

int terminalStopSignal() {
  return state.stopSignal;
}
