// The console on the user's terminal through ncursesw. The in-memory screen is
// written cell by cell into curses, which sends the terminal only what changed.
// Keys are read in terminal_input.cpp, signals handled in terminal_signals.cpp.
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "console.h"
#include "screen_view.h"
#include "terminal_backend.h"
#include "terminal_caps.h"
#include "text.h"

namespace {

// Colour attributes count their colours black, blue, green, cyan, red,
// magenta, brown, grey; curses counts red before blue.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Everything the terminal backend's screen holds between openTerminal and
// closeTerminal.
struct TerminalState {
  SCREEN* screen = nullptr;  // curses is running on the terminal

  // What the terminal can show.
  bool wideText = false;        // the locale is UTF-8: the status line may be in Russian
  bool colours = false;         // colours in use (the terminal has them, the user wants them)
  bool sixteenColours = false;  // bright colours of their own, else bold stands in
  wchar_t glyph[256] = {};      // what each code page 866 byte is drawn as
  wchar_t codePoint[256] = {};  // the character each byte stands for, for typed keys
  short pairOf[17][17] = {};    // colour pair per curses foreground and background + 1
  short nextPair = 1;

  // The part of the screen on view.
  ScreenView view;
  Screen lastShown = {};  // what the program had drawn at the last present
  // What curses holds at each position of the view, so that only changed
  // cells are handed to it; invalid after the view moves or the size changes.
  ScreenCell drawn[kScreenRows][kScreenColumns] = {};
  bool drawnValid = false;
  bool screenChanged = false;  // the screen changed since curses was last handed it
  int drawnCursor = -1;        // the cursor's curses position (row * COLS + column), or -1 hidden
};

TerminalState term;

// The character set of the locale in force, once chooseLocale has set it;
// unlike localeNamesUtf8, what the C library took, not what the user named.
bool localeInForceIsUtf8() {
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
  term.wideText = localeInForceIsUtf8();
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
    term.codePoint[b] = c;
    term.glyph[b] = locallyShown(c) ? c : standIn(c);
  }
}

void setUpColours() {
  term.colours = has_colors() && coloursWanted(stdout, ColourTest::userOnly) && start_color() == OK;
  if (!term.colours) return;
  use_default_colors();  // pair 0 is then the terminal's own colours
  term.sixteenColours = COLORS >= 16;
  std::memset(term.pairOf, 0, sizeof term.pairOf);
  term.nextPair = 1;
}

short colourPair(short foreground, short background) {
  short& pair = term.pairOf[foreground + 1][background + 1];
  if (pair == 0 && term.nextPair < COLOR_PAIRS &&
      init_pair(term.nextPair, foreground, background) == OK)
    pair = term.nextPair++;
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
  if (!term.colours || attr == kConsoleAttr) return {true, -1, -1, false};
  const int foreground = attr & 15;
  const int background = attr >> 4 & 15;
  Look look = {false, kCursesColour[foreground & 7], kCursesColour[background & 7], false};
  if (foreground & 8) {
    if (term.sixteenColours)
      look.foreground += 8;
    else
      look.bold = true;
  }
  if ((background & 8) && term.sixteenColours) look.background += 8;
  return look;
}

void cursesLook(unsigned short attr, attr_t* rendition, short* pair) {
  const Look look = lookOf(attr);
  *rendition = look.bold ? A_BOLD : A_NORMAL;
  *pair = look.plain ? 0 : colourPair(look.foreground, look.background);
}

bool sameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

// Whether the screen differs from what was shown last, which is then brought
// up to date. Most keys change nothing, and the revision says so at once.
bool takeChanges() {
  Screen& shown = term.lastShown;
  if (console.revision == shown.revision) return false;
  shown.revision = console.revision;
  bool changed = console.cursorX != shown.cursorX || console.cursorY != shown.cursorY ||
                 console.cursorType != shown.cursorType;
  shown.cursorX = console.cursorX;
  shown.cursorY = console.cursorY;
  shown.cursorType = console.cursorType;
  for (int r = 0; r < kScreenRows; ++r) {
    const ScreenCell* now = console.cells[r];
    ScreenCell* before = shown.cells[r];
    int c = 0;
    while (c < kScreenColumns && sameCell(now[c], before[c])) ++c;
    if (c == kScreenColumns) continue;
    changed = true;
    std::copy(now + c, now + kScreenColumns, before + c);
  }
  term.screenChanged = term.screenChanged || changed;
  return changed;
}

// Sizes the view to the terminal; `followCursor` brings the cursor into it,
// keeping as much of the top of the screen as possible.
void fitView(bool followCursor) {
  if (::fitView(&term.view, LINES, COLS, followCursor)) term.drawnValid = false;
}

void drawStatusLine() {
  const std::wstring text = viewStatusText(term.view, term.wideText);
  wattrset(stdscr, A_REVERSE);
  mvwaddnwstr(stdscr, LINES - 1, 0, text.c_str(), COLS);
  // A reverse bar across the whole line; curses may refuse the very last
  // cell, which is drawn anyway.
  for (int x = getcurx(stdscr); x < COLS && x > 0; ++x) mvwaddch(stdscr, LINES - 1, x, ' ');
  wattrset(stdscr, A_NORMAL);
}

void drawCell(int r, int c, const ScreenCell& cell) {
  attr_t look;
  short pair;
  cursesLook(cell.attr, &look, &pair);
  const wchar_t text[2] = {term.glyph[cell.ch], L'\0'};
  cchar_t shown;
  setcchar(&shown, text, look, pair, nullptr);
  mvwadd_wch(stdscr, r, c, &shown);
}

// Hands curses the cells that differ from what it holds, and the cursor;
// curses then sends the terminal only what changed on it. After the view has
// moved or the size changed, the whole view.
void draw() {
  const bool whole = !term.drawnValid;
  bool any = whole;
  for (int r = 0; r < term.view.rows && (whole || term.screenChanged); ++r) {
    const ScreenCell* row = console.cells[term.view.top + r] + term.view.left;
    ScreenCell* held = term.drawn[r];
    for (int c = 0; c < term.view.columns; ++c) {
      if (!whole && sameCell(row[c], held[c])) continue;
      drawCell(r, c, row[c]);
      held[c] = row[c];
      any = true;
    }
    if (whole && term.view.columns < COLS) {
      wmove(stdscr, r, term.view.columns);
      wclrtoeol(stdscr);
    }
  }
  if (whole) {
    if (term.view.rows < LINES) {
      wmove(stdscr, term.view.rows, 0);
      wclrtobot(stdscr);
    }
    if (term.view.statusLine) drawStatusLine();
    term.drawnValid = true;
  }
  term.screenChanged = false;

  const int row = console.cursorY - 1 - term.view.top;
  const int column = console.cursorX - 1 - term.view.left;
  const bool visible = console.cursorType != kCursorHidden && row >= 0 && row < term.view.rows &&
                       column >= 0 && column < term.view.columns;
  const int cursor = visible ? row * COLS + column : -1;
  if (!any && cursor == term.drawnCursor) return;  // nothing for curses to do
  term.drawnCursor = cursor;
  curs_set(visible ? 1 : 0);
  if (visible) wmove(stdscr, row, column);
  wnoutrefresh(stdscr);
  doupdate();
}

void present() {
  fitView(takeChanges());
  draw();
}

// The terminal's size is the user's: asking it to resize rarely works and is
// unwelcome where it does. A smaller terminal gets the view instead.
void ignoreMode(int) {}

// The part of the screen that was on view, as text with colours for the
// terminal's main screen, where it stays when curses has gone. Blank rows at
// the end and blanks in the terminal's own colours at the ends of rows are
// left out, so the shell goes on right below.
std::string lastPicture() {
  const std::string reset = terminalString("sgr0") + terminalString("op");
  const bool eagerWrap = wrapsEagerly();
  const int lastRow = lastPictureRow(term.view);
  std::string picture;
  for (int r = term.view.top; r <= lastRow; ++r) {
    const ScreenCell* row = console.cells[r];
    const int end =
        pictureRowEnd(term.view, r, [](unsigned short attr) { return lookOf(attr).plain; });
    int current = -1;
    for (int c = term.view.left; c < end; ++c) {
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
      const size_t length = std::wcrtomb(bytes, term.glyph[row[c].ch], &state);
      picture.append(bytes, length == static_cast<size_t>(-1) ? 0 : length);
    }
    picture += reset;
    if (!(eagerWrap && end - term.view.left == COLS)) picture += "\r\n";
  }
  return picture;
}

// Undoes whatever part of openTerminal happened, in reverse order. With
// `leavePicture` the last screen stays on the terminal's main screen.
// A fatal signal's handler cannot run this (curses may be in the middle of
// anything); it runs restoreTerminalNow (terminal_signals.cpp), this
// function's first step made safe for a handler.
void tearDown(bool leavePicture) {
  if (term.screen != nullptr) {
    // Curses leaves the alternate screen and restores the modes.
    endwin();
    if (leavePicture) {
      const std::string picture = lastPicture();
      std::fwrite(picture.data(), 1, picture.size(), stdout);
    }
    std::fflush(stdout);
    delscreen(term.screen);
    term.screen = nullptr;
    clearConsoleBackend();
  }
  stopTerminalSignals();
  stopKeyReader();
}

}  // namespace

namespace {

// Takes the terminal's new size and shows the view again.
void applyTerminalResize() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  term.drawnValid = false;
  fitView(true);
  draw();
}

// Moves the view a page up (direction -1) or down (1), where the terminal
// shows only part of the screen.
void pageTerminalView(int direction) {
  if (!pageView(&term.view, LINES, COLS, direction)) return;
  term.drawnValid = false;  // the status line too
  draw();
}

// The backend's keys: the reader's events acted on until one is a key for
// the program; kKeyEndOfInput when the input ends or a stop signal came.
int readTerminalKey() {
  for (;;) {
    const TerminalEvent event = readTerminalEvent();
    switch (event.kind) {
      case TerminalEvent::Kind::end:
        return kKeyEndOfInput;
      case TerminalEvent::Kind::resize:
        applyTerminalResize();
        break;
      case TerminalEvent::Kind::page:
        pageTerminalView(event.direction);
        break;
      case TerminalEvent::Kind::key:
        return event.key;
      case TerminalEvent::Kind::character:
        // A NUL typed (Ctrl-@) is no key for the program.
        if (const int code = characterKey(term.codePoint, event.character); code != 0) return code;
        break;
    }
  }
}

}  // namespace

bool openTerminal(std::string* reason) {
  if (term.screen != nullptr) return true;
  clearTerminalSignals();
  term.drawnValid = false;
  term.drawnCursor = -1;
  chooseLocale();
  buildGlyphs();
  if (!startTerminalSignals(reason)) {
    tearDown(false);
    return false;
  }

  const char* type = std::getenv("TERM");
  term.screen = newterm(nullptr, stdout, stdin);
  if (term.screen == nullptr) {
    *reason = type == nullptr || *type == '\0'
                  ? std::string("не задана переменная TERM, тип терминала неизвестен")
                  : std::string("тип терминала '") + type + "' неизвестен";
    tearDown(false);
    return false;
  }
  if (terminalString("cup").empty()) {
    *reason = std::string("терминал типа '") + (type != nullptr ? type : "") +
              "' не умеет ставить курсор";
    tearDown(false);
    return false;
  }
  cbreak();  // Ctrl-C and Ctrl-Z keep their signals
  noecho();
  nonl();
  // The keypad sends the sequences that its description names.
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  // Keys are read by terminal_input.cpp, not through curses: curses must not
  // look at the input to put off drawing.
  typeahead(-1);
  startKeyReader();
  setUpColours();
  // Built once, into fixed storage, so the fatal-signal handler only reads it.
  std::string restore;
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) restore += terminalString(name);
  setTerminalRestoreBytes(restore);

  term.lastShown = console;
  term.view.top = term.view.left = 0;
  fitView(true);
  setConsoleBackend({readTerminalKey, present, ringTerminalBell, ignoreMode});
  return true;
}

void closeTerminal() {
  if (term.screen != nullptr) tearDown(true);
}
