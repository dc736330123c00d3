// The in-memory screen: cells, cursor and attribute, and the operations that
// write to them; and the original console's operations on the one screen the
// interactive program shows. Everything the program shows is drawn here first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"

Screen console;

namespace {

int noKeys() {
  return kKeyEndOfInput;
}
void showNothing() {}
void setNoMode(int) {}

constexpr ConsoleBackend kNoBackend = {noKeys, showNothing, showNothing, setNoMode};
ConsoleBackend backend = kNoBackend;

std::string entryText;  // what the last conScanf read, as typed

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

void Screen::lineFeed() {
  if (cursorY < kScreenRows) {
    ++cursorY;
    return;
  }
  std::memmove(cells[0], cells[1], sizeof(cells[0]) * (kScreenRows - 1));
  for (ScreenCell& cell : cells[kScreenRows - 1]) cell = {' ', attr};
}

void Screen::eraseBack() {
  ++revision;
  if (cursorX > 1) {
    --cursorX;
  } else if (cursorY > 1) {
    cursorX = kScreenColumns;
    --cursorY;
  }
  cells[cursorY - 1][cursorX - 1] = {' ', attr};
}

void Screen::reset() {
  attr = kConsoleAttr;
  cursorType = kCursorNormal;
  ++revision;
  clear();
}

void Screen::clear() {
  // One row is filled, the others copied from it: the screen is cleared for
  // every table the command line prints.
  for (ScreenCell& cell : cells[0]) cell = {' ', attr};
  for (int r = 1; r < kScreenRows; ++r) std::memcpy(cells[r], cells[0], sizeof cells[0]);
  cursorX = 1;
  cursorY = 1;
  ++revision;
}

void Screen::setAttr(int attribute) {
  attr = static_cast<unsigned char>(attribute);
}

void Screen::moveTo(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cursorX = column;
  cursorY = row;
  ++revision;
}

void Screen::write(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    if (bytes[i] == '\n') {
      ++revision;
      lineFeed();
      ++i;
      continue;
    }
    if (bytes[i] == '\r') {
      ++revision;
      cursorX = 1;
      ++i;
      continue;
    }
    // A run of other bytes, up to the end of the row, straight into its cells.
    ScreenCell* row = cells[cursorY - 1];
    int column = cursorX - 1;
    while (i < length && column < kScreenColumns && bytes[i] != '\n' && bytes[i] != '\r')
      row[column++] = {static_cast<unsigned char>(bytes[i++]), attr};
    cursorX = column + 1;
    ++revision;
    if (cursorX > kScreenColumns) {
      cursorX = 1;
      lineFeed();
    }
  }
}

int Screen::vprintf(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  // Most texts fit a line of the screen: formatted once, on the stack.
  char line[2 * kScreenColumns + 1];
  const int length = std::vsnprintf(line, sizeof line, format, args);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
    write(line, static_cast<std::size_t>(length));
  } else if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    write(text.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return length;
}

int Screen::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = vprintf(format, args);
  va_end(args);
  return length;
}

void Screen::setCursor(int type) {
  cursorType = type == 0 ? kCursorHidden : kCursorNormal;
  ++revision;
}

std::string Screen::rowBytes(int row, int column) const {
  std::string bytes;
  if (row < 1 || row > kScreenRows) return bytes;
  bytes.reserve(kScreenColumns);
  for (int c = std::max(column, 1); c <= kScreenColumns; ++c)
    bytes.push_back(static_cast<char>(cells[row - 1][c - 1].ch));
  return bytes;
}

bool Screen::sameAs(const Screen& other) const {
  if (cursorX != other.cursorX || cursorY != other.cursorY || cursorType != other.cursorType)
    return false;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      if (cells[r][c].ch != other.cells[r][c].ch || cells[r][c].attr != other.cells[r][c].attr)
        return false;
  return true;
}

void setConsoleBackend(const ConsoleBackend& newBackend) {
  backend = newBackend;
}

void clearConsoleBackend() {
  backend = kNoBackend;
}

void resetConsole() {
  console.reset();
  entryText.clear();
}

void setTextMode(int mode) {
  backend.setTextMode(mode);
  console.attr = kConsoleAttr;
  console.clear();
}

void clearScreen() {
  console.clear();
}

void setTextAttr(int attr) {
  console.setAttr(attr);
}

void gotoXY(int column, int row) {
  console.moveTo(column, row);
}

void conWrite(const char* bytes, std::size_t length) {
  console.write(bytes, length);
}

int conPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = console.vprintf(format, args);
  va_end(args);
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
        console.eraseBack();
      }
    } else if ((key >= ' ' && key < 127) || (key >= 128 && key < 256)) {
      if (entryText.size() >= kEntryCapacity - 1) {
        backend.bell();
      } else {
        entryText.push_back(static_cast<char>(key));
        const char typed = static_cast<char>(key);
        console.write(&typed, 1);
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
  console.setCursor(type);
}
