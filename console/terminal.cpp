// The console on the user's terminal through ncursesw. The in-memory screen is
// written cell by cell into curses, which sends the terminal only what changed.
// Signal handlers only record what happened and wake the key reader through a
// pipe; the key reader and the program act on it.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console.h"
#include "text.h"
#include "terminal_caps.h"

namespace {

// Colour attributes count their colours black, blue, green, cyan, red,
// magenta, brown, grey; curses counts red before blue.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kEscapeDelayMs = 25;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

SCREEN* terminalScreen = nullptr;

// What the terminal can show.
bool wideText = false;        // the locale is UTF-8: the status line may be in Russian
bool colours = false;         // colours in use (the terminal has them, NO_COLOR is not set)
bool sixteenColours = false;  // bright colours of their own, else bold stands in
wchar_t glyph[256];           // what each code page 866 byte is drawn as
wchar_t codePoint[256];       // the character each byte stands for, for typed keys
short pairOf[17][17];         // colour pair per curses foreground and background + 1
short nextPair = 1;

// The part of the screen on view.
int viewTop = 0;   // first screen row shown, 0-based
int viewLeft = 0;  // first screen column shown, 0-based
int viewRows = kScreenRows;
int viewColumns = kScreenColumns;
bool statusLine = false;
ConsoleState lastShown;  // what the program had drawn at the last present

// Set by the signal handlers.
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t resizePending = 0;
int wakePipe[2] = {-1, -1};

// For the crash handler, prepared while the terminal is opened.
char crashBytes[256];  // the terminal's "back to normal" strings
std::size_t crashLength = 0;
termios startModes;
bool haveStartModes = false;

struct sigaction previousAction[NSIG];

void wakeKeyReader() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void recordStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
  wakeKeyReader();
}

void recordResize(int) {
  resizePending = 1;
  wakeKeyReader();
}

// Puts the terminal back the way it was found, then dies of the same signal.
void restoreAndDie(int signal) {
  if (crashLength > 0) {
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, crashBytes, crashLength);
  }
  if (haveStartModes) tcsetattr(STDOUT_FILENO, TCSADRAIN, &startModes);
  raise(signal);  // the handler was reset on entry: this one is fatal
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, &previousAction[signal]);
}

void installHandlers() {
  // Installed before curses starts, so curses keeps its own hands off them.
  for (int signal : kStopSignals) {
    // No SA_RESTART: a read that curses is blocked in (the rest of a
    // half-typed character) must return, so the key reader sees the stop.
    handle(signal, recordStop, 0);
    // One that whoever started the program ignores (nohup) stays ignored.
    if (previousAction[signal].sa_handler == SIG_IGN)
      sigaction(signal, &previousAction[signal], nullptr);
  }
  handle(SIGWINCH, recordResize, SA_RESTART);
  for (int signal : kCrashSignals) handle(signal, restoreAndDie, SA_RESETHAND | SA_NODEFER);
}

void removeHandlers() {
  for (int signal : kStopSignals) sigaction(signal, &previousAction[signal], nullptr);
  sigaction(SIGWINCH, &previousAction[SIGWINCH], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &previousAction[signal], nullptr);
}

bool localeIsUtf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Character handling follows the user's locale. A bare C or POSIX locale says
// nothing about the terminal, and nearly every terminal today takes UTF-8;
// a locale that names a character set of its own is kept.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0 &&
      std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    std::setlocale(LC_CTYPE, "");
  wideText = localeIsUtf8();
}

wchar_t decodeUtf8(const std::string& text) {
  if (text.empty()) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  if (b[0] < 0x80) return b[0];
  if ((b[0] & 0xE0) == 0xC0 && text.size() == 2) return (b[0] & 0x1F) << 6 | (b[1] & 0x3F);
  if ((b[0] & 0xF0) == 0xE0 && text.size() == 3)
    return (b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
  return 0;
}

// What a locale without the glyph shows instead: the frame keeps its shape.
wchar_t standIn(wchar_t c) {
  switch (c) {
    case L'─':
      return L'-';
    case L'═':
      return L'=';
    case L'│':
    case L'║':
      return L'|';
    case L'№':
      return L'N';
  }
  if (c >= 0x2500 && c < 0x2580) return L'+';
  if (c >= 0x2580 && c < 0x25A0) return L'#';
  return c < 0x20 || c == 0x7F ? L' ' : L'?';
}

bool locallyShown(wchar_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return c >= 0x20 && c != 0x7F && std::wcrtomb(bytes, c, &state) != static_cast<size_t>(-1) &&
         wcwidth(c) == 1;
}

// The code page comes from iconv; the locale decides what of it can be shown.
void buildGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const wchar_t c = decodeUtf8(cp866ToUtf8(std::string(1, static_cast<char>(b))));
    codePoint[b] = c;
    glyph[b] = locallyShown(c) ? c : standIn(c);
  }
}

void setUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  colours = has_colors() && (noColour == nullptr || *noColour == '\0') && start_color() == OK;
  if (!colours) return;
  use_default_colors();  // pair 0 is then the terminal's own colours
  sixteenColours = COLORS >= 16;
  std::memset(pairOf, 0, sizeof pairOf);
  nextPair = 1;
}

short colourPair(short foreground, short background) {
  short& pair = pairOf[foreground + 1][background + 1];
  if (pair == 0 && nextPair < COLOR_PAIRS && init_pair(nextPair, foreground, background) == OK)
    pair = nextPair++;
  return pair;
}

// How one attribute looks in curses colours; `plain` for the terminal's own.
struct Look {
  bool plain;
  short foreground;
  short background;
  bool bold;  // a bright foreground where the terminal has only 8 colours
};

Look lookOf(unsigned short attr) {
  if (!colours || attr == kConsoleAttr) return {true, -1, -1, false};
  const int foreground = attr & 15;
  const int background = attr >> 4 & 15;
  Look look = {false, kCursesColour[foreground & 7], kCursesColour[background & 7], false};
  if (foreground & 8) {
    if (sixteenColours)
      look.foreground += 8;
    else
      look.bold = true;
  }
  if ((background & 8) && sixteenColours) look.background += 8;
  return look;
}

void cursesLook(unsigned short attr, attr_t* rendition, short* pair) {
  const Look look = lookOf(attr);
  *rendition = look.bold ? A_BOLD : A_NORMAL;
  *pair = look.plain ? 0 : colourPair(look.foreground, look.background);
}

// Sizes the view to the terminal; `followCursor` brings the cursor into it,
// keeping as much of the top of the screen as possible.
void fitView(bool followCursor) {
  const bool cut = LINES < kScreenRows || COLS < kScreenColumns;
  statusLine = cut && LINES > 0;
  viewRows = std::clamp(cut ? LINES - 1 : kScreenRows, 0, kScreenRows);
  viewColumns = std::clamp(COLS, 0, kScreenColumns);
  if (followCursor) {
    viewTop = console.cursorY - viewRows;
    viewLeft = console.cursorX - viewColumns;
  }
  viewTop = std::clamp(viewTop, 0, kScreenRows - viewRows);
  viewLeft = std::clamp(viewLeft, 0, kScreenColumns - viewColumns);
}

void drawStatusLine() {
  wchar_t text[160];
  const int lastRow = viewTop + viewRows;
  const bool columnsCut = viewColumns < kScreenColumns;
  if (wideText && columnsCut)
    std::swprintf(text, 160, L" Строки %d–%d, столбцы %d–%d из %d×%d · PgUp/PgDn — прокрутка",
                  viewTop + 1, lastRow, viewLeft + 1, viewLeft + viewColumns, kScreenColumns,
                  kScreenRows);
  else if (wideText)
    std::swprintf(text, 160, L" Строки %d–%d из %d · PgUp/PgDn — прокрутка", viewTop + 1, lastRow,
                  kScreenRows);
  else if (columnsCut)
    std::swprintf(text, 160, L" Rows %d-%d, columns %d-%d of %dx%d - PgUp/PgDn scroll", viewTop + 1,
                  lastRow, viewLeft + 1, viewLeft + viewColumns, kScreenColumns, kScreenRows);
  else
    std::swprintf(text, 160, L" Rows %d-%d of %d - PgUp/PgDn scroll", viewTop + 1, lastRow,
                  kScreenRows);
  wattrset(stdscr, A_REVERSE);
  mvwaddnwstr(stdscr, LINES - 1, 0, text, COLS);
  // A reverse bar across the whole line; curses may refuse the very last
  // cell, which is drawn anyway.
  for (int x = getcurx(stdscr); x < COLS && x > 0; ++x) mvwaddch(stdscr, LINES - 1, x, ' ');
  wattrset(stdscr, A_NORMAL);
}

void draw() {
  for (int r = 0; r < viewRows; ++r) {
    for (int c = 0; c < viewColumns; ++c) {
      const ScreenCell& cell = console.cells[viewTop + r][viewLeft + c];
      attr_t look;
      short pair;
      cursesLook(cell.attr, &look, &pair);
      const wchar_t text[2] = {glyph[cell.ch], L'\0'};
      cchar_t shown;
      setcchar(&shown, text, look, pair, nullptr);
      mvwadd_wch(stdscr, r, c, &shown);
    }
    if (viewColumns < COLS) {
      wmove(stdscr, r, viewColumns);
      wclrtoeol(stdscr);
    }
  }
  if (viewRows < LINES) {
    wmove(stdscr, viewRows, 0);
    wclrtobot(stdscr);
  }
  if (statusLine) drawStatusLine();

  const int row = console.cursorY - 1 - viewTop;
  const int column = console.cursorX - 1 - viewLeft;
  const bool visible = console.cursorType != kCursorHidden && row >= 0 && row < viewRows &&
                       column >= 0 && column < viewColumns;
  curs_set(visible ? 1 : 0);
  if (visible) wmove(stdscr, row, column);
  wnoutrefresh(stdscr);
  doupdate();
}

void present() {
  const bool changed = !sameScreen(console, lastShown);
  if (changed) lastShown = console;
  fitView(changed);
  draw();
}

void applyResize() {
  resizePending = 0;
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  fitView(true);
  draw();
}

// Moves the view by a page, where the terminal shows only part of the screen.
void pageView(int direction) {
  if (!statusLine) return;
  viewTop += direction * std::max(viewRows - 1, 1);
  fitView(false);
  draw();
}

void drainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// The console's code for what curses read; 0 for keys the program never sees.
int consoleKey(int kind, wint_t key) {
  if (kind == KEY_CODE_YES) {
    switch (key) {
      case KEY_ENTER:
        return kKeyEnter;
      case KEY_BACKSPACE:
        return kKeyBackspace;
      case KEY_PPAGE:
        pageView(-1);
        return 0;
      case KEY_NPAGE:
        pageView(1);
        return 0;
      case KEY_RESIZE:
        fitView(true);
        draw();
        return 0;
      default:
        return kKeyOther;
    }
  }
  switch (key) {
    case L'\r':
    case L'\n':
      return kKeyEnter;
    case 0x7F:
    case L'\b':
      return kKeyBackspace;
  }
  if (key < 0x20) return static_cast<int>(key);
  for (int b = 0x20; b < 256; ++b)
    if (codePoint[b] == static_cast<wchar_t>(key)) return b;
  return kKeyOther;
}

int readKey() {
  for (;;) {
    if (stopSignal != 0) return kKeyEndOfInput;
    if (resizePending != 0) applyResize();

    // Keys curses already holds, such as the rest of an unknown sequence.
    wint_t key;
    nodelay(stdscr, TRUE);
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) {
      pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      if (poll(waits, 2, -1) < 0 && errno != EINTR) return kKeyEndOfInput;
      if (waits[1].revents != 0) drainWakePipe();
      if (waits[0].revents == 0) continue;
      // Readable: a key, or the end of input when the terminal is gone.
      nodelay(stdscr, FALSE);
      errno = 0;
      kind = wget_wch(stdscr, &key);
      if (kind == ERR) {
        if (errno == EINTR) continue;
        return kKeyEndOfInput;
      }
    }
    const int code = consoleKey(kind, key);
    if (code != 0) return code;
  }
}

void ringBell() {
  beep();
}

// The terminal's size is the user's: asking it to resize rarely works and is
// unwelcome where it does. A smaller terminal gets the view instead.
void ignoreMode(int) {}

bool blankRow(int row) {
  for (const ScreenCell& cell : console.cells[row])
    if (cell.ch != ' ') return false;
  return true;
}

// The part of the screen that was on view, as text with colours for the
// terminal's main screen, where it stays when curses has gone. Blank rows at
// the end and blanks in the terminal's own colours at the ends of rows are
// left out, so the shell goes on right below.
std::string lastPicture() {
  const std::string reset = terminalString("sgr0") + terminalString("op");
  const bool eagerWrap = wrapsEagerly();
  int lastRow = viewTop + viewRows - 1;
  while (lastRow >= viewTop && blankRow(lastRow)) --lastRow;
  std::string picture;
  for (int r = viewTop; r <= lastRow; ++r) {
    const ScreenCell* row = console.cells[r];
    int end = viewLeft + viewColumns;
    while (end > viewLeft && row[end - 1].ch == ' ' && lookOf(row[end - 1].attr).plain) --end;
    int current = -1;
    for (int c = viewLeft; c < end; ++c) {
      if (row[c].attr != current) {
        current = row[c].attr;
        const Look look = lookOf(row[c].attr);
        picture += reset;
        if (!look.plain) {
          picture += terminalString("setaf", look.foreground);
          picture += terminalString("setab", look.background);
          if (look.bold) picture += terminalString("bold");
        }
      }
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      const size_t length = std::wcrtomb(bytes, glyph[row[c].ch], &state);
      picture.append(bytes, length == static_cast<size_t>(-1) ? 0 : length);
    }
    picture += reset;
    if (!(eagerWrap && end - viewLeft == COLS)) picture += "\r\n";
  }
  return picture;
}

}  // namespace

bool openTerminal(std::string* reason) {
  if (terminalScreen != nullptr) return true;
  chooseLocale();
  buildGlyphs();
  haveStartModes = tcgetattr(STDOUT_FILENO, &startModes) == 0;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    *reason = std::string("cannot set up the key reader: ") + std::strerror(errno);
    return false;
  }
  stopSignal = 0;
  resizePending = 0;
  installHandlers();

  const char* type = std::getenv("TERM");
  terminalScreen = newterm(nullptr, stdout, stdin);
  if (terminalScreen != nullptr && terminalString("cup").empty()) {
    endwin();
    delscreen(terminalScreen);
    terminalScreen = nullptr;
    *reason = std::string("the terminal type '") + (type != nullptr ? type : "") +
              "' cannot place the cursor";
  } else if (terminalScreen == nullptr) {
    *reason = type == nullptr || *type == '\0'
                  ? std::string("TERM is not set, so the terminal type is unknown")
                  : std::string("the terminal type '") + type + "' is unknown";
  }
  if (terminalScreen == nullptr) {
    removeHandlers();
    close(wakePipe[0]);
    close(wakePipe[1]);
    return false;
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
  cbreak();  // Ctrl-C and Ctrl-Z keep their signals
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  setUpColours();
  // Built once, into fixed storage, so the crash handler only reads it.
  std::string restore;
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) restore += terminalString(name);
  if (restore.size() <= sizeof crashBytes) {
    std::memcpy(crashBytes, restore.data(), restore.size());
    crashLength = restore.size();
  }

  lastShown = console;
  viewTop = viewLeft = 0;
  fitView(true);
  setConsoleBackend({readKey, present, ringBell, ignoreMode});
  return true;
}

void closeTerminal() {
  if (terminalScreen == nullptr) return;
  // Curses leaves the alternate screen; the last picture goes on the main one.
  endwin();
  const std::string picture = lastPicture();
  std::fwrite(picture.data(), 1, picture.size(), stdout);
  std::fflush(stdout);
  delscreen(terminalScreen);
  terminalScreen = nullptr;
  crashLength = 0;
  removeHandlers();
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
  clearConsoleBackend();
}

int terminalStopSignal() {
  return stopSignal;
}
