// The in-memory console: cells, cursor and attribute, and the operations that
// write to them. Everything the program shows is drawn here first.
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"

ConsoleState console;

namespace {

int noKeys() {
  return kKeyEndOfInput;
}
void showNothing() {}
void setNoMode(int) {}

constexpr ConsoleBackend kNoBackend = {noKeys, showNothing, showNothing, setNoMode};
ConsoleBackend backend = kNoBackend;

std::string entryText;  // what the last conScanf read, as typed

void scrollUp() {
  std::memmove(console.cells[0], console.cells[1], sizeof(console.cells[0]) * (kScreenRows - 1));
  for (ScreenCell& cell : console.cells[kScreenRows - 1]) cell = {' ', console.attr};
}

void lineFeed() {
  if (console.cursorY == kScreenRows)
    scrollUp();
  else
    ++console.cursorY;
}

void putByte(unsigned char byte) {
  ++console.revision;
  switch (byte) {
    case '\n':
      lineFeed();
      return;
    case '\r':
      console.cursorX = 1;
      return;
  }
  console.cells[console.cursorY - 1][console.cursorX - 1] = {byte, console.attr};
  if (++console.cursorX > kScreenColumns) {
    console.cursorX = 1;
    lineFeed();
  }
}

// Takes back the last echoed character, also across a wrap.
void eraseBack() {
  ++console.revision;
  if (console.cursorX > 1) {
    --console.cursorX;
  } else if (console.cursorY > 1) {
    console.cursorX = kScreenColumns;
    --console.cursorY;
  }
  console.cells[console.cursorY - 1][console.cursorX - 1] = {' ', console.attr};
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads an int the way "%d" does: blanks, an optional sign, digits. Nothing is
// stored when there are no digits or the number does not fit an int.
bool parseInt(const std::string& text, int* target) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return false;
  }
  if (digits == 0) return false;
  if (negative) value = -value;
  if (value > 2147483647LL) return false;
  *target = static_cast<int>(value);
  return true;
}

// Reads one word the way "%s" does: blanks, then everything up to the next blank.
bool parseWord(const std::string& text, char* target) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && !isBlank(text[end])) ++end;
  if (end == i) return false;
  const std::size_t length = std::min(end - i, std::size_t{kEntryCapacity - 1});
  std::memcpy(target, text.data() + i, length);
  target[length] = '\0';
  return true;
}

}  // namespace

void setConsoleBackend(const ConsoleBackend& newBackend) {
  backend = newBackend;
}

void clearConsoleBackend() {
  backend = kNoBackend;
}

void resetConsole() {
  console.attr = kConsoleAttr;
  console.cursorType = kCursorNormal;
  ++console.revision;
  clearScreen();
  entryText.clear();
}

void setTextMode(int mode) {
  backend.setTextMode(mode);
  console.attr = kConsoleAttr;
  clearScreen();
}

void clearScreen() {
  // One row is filled, the others copied from it: the screen is cleared for
  // every table the command line prints.
  for (ScreenCell& cell : console.cells[0]) cell = {' ', console.attr};
  for (int r = 1; r < kScreenRows; ++r)
    std::memcpy(console.cells[r], console.cells[0], sizeof console.cells[0]);
  console.cursorX = 1;
  console.cursorY = 1;
  ++console.revision;
}

void setTextAttr(int attr) {
  console.attr = static_cast<unsigned char>(attr);
}

void gotoXY(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  console.cursorX = column;
  console.cursorY = row;
  ++console.revision;
}

void conWrite(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      putByte(static_cast<unsigned char>(bytes[i++]));
      continue;
    }
    // A run of other bytes, up to the end of the row, straight into its cells.
    ScreenCell* row = console.cells[console.cursorY - 1];
    int column = console.cursorX - 1;
    while (i < length && column < kScreenColumns && bytes[i] != '\n' && bytes[i] != '\r')
      row[column++] = {static_cast<unsigned char>(bytes[i++]), console.attr};
    console.cursorX = column + 1;
    ++console.revision;
    if (console.cursorX > kScreenColumns) {
      console.cursorX = 1;
      lineFeed();
    }
  }
}

int conPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // Most texts fit a line of the screen: formatted once, on the stack.
  char line[2 * kScreenColumns + 1];
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
    conWrite(line, static_cast<std::size_t>(length));
  } else if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    conWrite(text.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return length;
}

int conScanf(const char* format, void* target) {
  const bool wantsInt = std::strcmp(format, "%d") == 0;
  entryText.clear();
  for (;;) {
    const int key = getKey();
    if (key == kKeyEndOfInput) return kEntryEndOfInput;
    if (key == kKeyEscape) return kEntryCancelled;
    if (key == kKeyEnter || key == '\n') {
      if (entryText.find_first_not_of(" \t") != std::string::npos) break;
    } else if (key == kKeyBackspace || key == 127) {
      if (!entryText.empty()) {
        entryText.pop_back();
        eraseBack();
      }
    } else if ((key >= ' ' && key < 127) || (key >= 128 && key < 256)) {
      if (entryText.size() >= kEntryCapacity - 1) {
        backend.bell();
      } else {
        entryText.push_back(static_cast<char>(key));
        putByte(static_cast<unsigned char>(key));
      }
    }
  }
  const bool stored = wantsInt ? parseInt(entryText, static_cast<int*>(target))
                               : parseWord(entryText, static_cast<char*>(target));
  return stored ? 1 : 0;
}

const std::string& lastEntryText() {
  return entryText;
}

int getKey() {
  backend.present();
  return backend.readKey();
}

void setCursorType(int type) {
  console.cursorType = type == 0 ? kCursorHidden : kCursorNormal;
  ++console.revision;
}

std::string screenRowBytes(int row, int column) {
  std::string bytes;
  if (row < 1 || row > kScreenRows) return bytes;
  bytes.reserve(kScreenColumns);
  for (int c = std::max(column, 1); c <= kScreenColumns; ++c)
    bytes.push_back(static_cast<char>(console.cells[row - 1][c - 1].ch));
  return bytes;
}

bool sameScreen(const ConsoleState& a, const ConsoleState& b) {
  if (a.cursorX != b.cursorX || a.cursorY != b.cursorY || a.cursorType != b.cursorType)
    return false;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      if (a.cells[r][c].ch != b.cells[r][c].ch || a.cells[r][c].attr != b.cells[r][c].attr)
        return false;
  return true;
}
