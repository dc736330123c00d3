// The console layer: an 80 x 60 text screen kept in memory as a value, and
// the eight operations the program draws and reads keys with.
//
// The screen in memory is the only place the program draws. A backend (the
// real terminal, or a script of keys in tests) shows it and supplies keys; with
// no backend installed the console has no keys and shows nothing.
//
// Of the environment the terminal reads TERM and ESCDELAY (and curses what
// it reads for the terminal), standard output COLUMNS and LINES.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 60;
inline constexpr int kTextMode80x60 = 19;
inline constexpr int kEntryCapacity = 100;  // typed entry: 99 characters and a zero

// Key codes that getKey returns besides character codes.
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEndOfInput = -1;  // the keyboard is gone or a stop was asked for
inline constexpr int kKeyOther = 256;      // a function key, an arrow and the like

// What conScanf returns besides the number of items it stored (0 or 1).
inline constexpr int kEntryCancelled = -2;  // Esc while typing
inline constexpr int kEntryEndOfInput = -1;

// The console's attribute at program start: not one of the 256 colour
// attributes but "whatever the terminal shows by default". Its low byte, light
// grey on black, is what it looks like where a terminal has no defaults.
inline constexpr unsigned short kConsoleAttr = 0x107;

// The program's colour attributes, all on blue.
inline constexpr int kFrameAttr = 23;     // light grey: frames and plain text
inline constexpr int kMenuWordAttr = 26;  // light green: menu words and parameter values
inline constexpr int kTitleAttr = 27;     // light cyan: the title
inline constexpr int kMessageAttr = 28;   // light red: failed requests
inline constexpr int kHeadingAttr = 29;   // light magenta: headings
inline constexpr int kKeyAttr = 30;       // yellow: keys, labels and numbers
inline constexpr int kInputAttr = 31;     // white: typed input and results

struct ScreenCell {
  unsigned char ch;     // code page 866 byte
  unsigned short attr;  // background in bits 4-7, foreground in bits 0-3, or kConsoleAttr
};

inline constexpr int kCursorHidden = 0;
inline constexpr int kCursorNormal = 2;

// An 80 x 60 screen as a value: its cells, the cursor and the attribute of
// the next output, and the operations that draw on it. The interactive
// program draws on one of them, `console`, through the free functions below;
// the command line draws a table on a Screen of its own and reads it back.
class Screen {
 public:
  ScreenCell cells[kScreenRows][kScreenColumns] = {};  // [row - 1][column - 1]
  int cursorX = 1;                                     // 1-based column
  int cursorY = 1;                                     // 1-based row
  unsigned short attr = kConsoleAttr;                  // attribute of the next output
  int cursorType = kCursorNormal;                      // kCursorHidden or kCursorNormal
  // Counts the changes to the cells and the cursor: a backend that finds it
  // as it was at its last showing has nothing to show.
  unsigned long revision = 0;

  // As a program that has just started finds it: blank in the console's
  // attribute, the cursor at 1, 1 and shown.
  void reset();
  // Fills every cell with blanks in the current attribute; cursor at 1, 1.
  void clear();
  void setAttr(int attribute);
  // Moves the cursor; a place off the screen is ignored.
  void moveTo(int column, int row);
  // Writes bytes at the cursor in the current attribute: "\n" moves a row
  // down, "\r" to column 1, the last row scrolls up.
  void write(const char* bytes, std::size_t length);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int vprintf(const char* format, va_list args);
  void setCursor(int type);
  // Takes back the last written character, also across a wrap.
  void eraseBack();

  // Row `row` (1-based) from `column` on, as code page 866 bytes.
  std::string rowBytes(int row, int column = 1) const;
  // Whether the two show the same: cells, colours and cursor.
  bool sameAs(const Screen& other) const;

 private:
  void lineFeed();
};

// The interactive program's screen, which the backend shows.
extern Screen console;

// The operations of the original console, each on `console`.
void setTextMode(int mode);
void clearScreen();
void setTextAttr(int attr);
void gotoXY(int column, int row);
int conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%s" fills a char buffer of kEntryCapacity bytes with one word; "%d" fills an
// int. Returns the items stored (0 or 1), kEntryCancelled or kEntryEndOfInput.
int conScanf(const char* format, void* target);
int getKey();
void setCursorType(int type);

// The text the last conScanf read, as typed (without the Enter).
const std::string& lastEntryText();

// Writes bytes at the cursor in the current attribute, like conPrintf without
// the formatting.
void conWrite(const char* bytes, std::size_t length);

// Resets the console to the state of a program that has just started.
void resetConsole();

// Where the screen is shown and keys come from.
struct ConsoleBackend {
  int (*readKey)();               // blocks for one key; kKeyEndOfInput when there are none
  void (*present)();              // show the screen as it is now
  void (*bell)();                 // refuse a key audibly
  void (*setTextMode)(int mode);  // the terminal may be asked to take the mode's size
};

void setConsoleBackend(const ConsoleBackend& backend);
// Back to no backend: no keys, nothing shown.
void clearConsoleBackend();

// ---------------------------------------------------------------------------
// The user's terminal (terminal.cpp): shows the screen through ncursesw and
// reads its keys. Smaller terminals show the part of the screen that holds the
// cursor and a status line; PgUp/PgDn move that view and never reach getKey.
// Ctrl-C, SIGTERM and SIGHUP are recorded and make getKey report end of input.

// Opens standard input and output as the console's terminal and installs it as
// the backend. On failure the terminal is untouched, false is returned and
// *reason says why, in words for the user.
bool openTerminal(std::string* reason);

// Leaves the terminal as it was before openTerminal (modes, cursor shown) with
// the last screen still visible on it.
void closeTerminal();

// The stop signal received while the terminal was open (SIGINT, SIGTERM or
// SIGHUP), or 0.
int terminalStopSignal();

// ---------------------------------------------------------------------------
// Standard output as the command-line mode writes to it (standard_output.cpp):
// a terminal, with its size and what it can show, or a file or a pipe.
struct StandardOutput {
  bool terminal;  // a terminal, not a file or a pipe
  int columns;    // its size; COLUMNS and LINES (capped at 500 x 200), or 80 x 24,
                  // where it has none
  int rows;
  bool colour;  // a terminal that takes colours, and the user has not refused them
  bool utf8;    // the locale's character set is UTF-8 (or left unnamed)
  // The font shows every character the program writes (✓, ≠, braille); a
  // console that does no font fallback shows some of them as empty boxes.
  bool fullFont = true;
};

StandardOutput describeStandardOutput();

// Whether standard input and standard output are both the user's terminal (a
// console window on Windows): what the interactive program needs.
bool standardStreamsAreTerminal();

// Before a program started from a file manager ends: on the user's terminal,
// asks for a key and waits for it, so that the window that closes with the
// program can be read. Elsewhere does nothing.
void waitBeforeClosing();
