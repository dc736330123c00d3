/*
 * Plays scripted keys into the console, counts its bells and reads its cells back.
 */
#include "test_support.h"

#include "console.h"
#include "text.h"

namespace {
std::string pendingKeys;
std::size_t nextKey = 0;
int bells = 0;

// The cast keeps bytes from 0x80 up from turning negative.
int scriptedKey() {
  if (nextKey >= pendingKeys.size()) return kKeyEndOfInput;
  return static_cast<unsigned char>(pendingKeys[nextKey++]);
}
void ring() {
  ++bells;
}
void showNothing() {}
void setNoMode(int) {}
}  // namespace

// An all-blank row gives npos, and npos + 1 wraps to 0, erasing everything.
std::string screenText(int row, int column) {
  std::string bytes = console.rowBytes(row, column);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp866ToUtf8(bytes);
}

int cellAttr(int column, int row) {
  return console.cells[row - 1][column - 1].attr;
}

// Unread keys and earlier bells are dropped.
void feedKeys(const std::string& keys) {
  pendingKeys = keys;
  nextKey = 0;
  bells = 0;
  setConsoleBackend({scriptedKey, showNothing, ring, setNoMode});
}

int bellCount() {
  return bells;
}
