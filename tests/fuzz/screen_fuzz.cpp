// Fuzzes the in-memory screen with random sequences of its operations and
// compares it after each with a plain model of the rules it follows: text
// wraps at the right edge, a line feed keeps the column, a line feed or wrap
// below the last row scrolls, a move outside the window is ignored. Besides,
// the cursor stays inside the window and every cell holds a byte and an
// attribute that was written to it; a write outside the cells is caught by
// AddressSanitizer.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "console.h"
#include "fuzz_check.h"

namespace {

struct Model {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int x, y;
  unsigned short attr;
  int cursorType;

  void clear() {
    for (auto& row : cells)
      for (ScreenCell& cell : row) cell = {' ', attr};
    x = y = 1;
  }
  void lineFeed() {
    if (y < kScreenRows) {
      ++y;
      return;
    }
    std::memmove(cells[0], cells[1], sizeof(cells[0]) * (kScreenRows - 1));
    for (ScreenCell& cell : cells[kScreenRows - 1]) cell = {' ', attr};
  }
  void write(const std::string& text) {
    for (const char c : text) {
      if (c == '\n') {
        lineFeed();
      } else if (c == '\r') {
        x = 1;
      } else {
        cells[y - 1][x - 1] = {static_cast<unsigned char>(c), attr};
        if (++x > kScreenColumns) {
          x = 1;
          lineFeed();
        }
      }
    }
  }
};

Model model;

// Reads the input front to back; past its end every read gives zeros.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  // A coordinate: mostly near the window, sometimes the extremes of int.
  int coordinate() {
    const uint8_t b = byte();
    if (b == 255) return INT_MAX;
    if (b == 254) return INT_MIN;
    return static_cast<int>(b) - 40;
  }
  int number() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    int value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string text() {
    const size_t length = byte();
    std::string bytes;
    while (bytes.size() < length && !done()) bytes.push_back(static_cast<char>(byte()));
    return bytes;
  }
};

void checkCursor() {
  FUZZ_CHECK(console.cursorX >= 1 && console.cursorX <= kScreenColumns);
  FUZZ_CHECK(console.cursorY >= 1 && console.cursorY <= kScreenRows);
  FUZZ_CHECK(console.cursorX == model.x && console.cursorY == model.y);
  FUZZ_CHECK(console.attr == model.attr);
  FUZZ_CHECK(console.cursorType == model.cursorType);
}

// The cells are compared before anything that would wipe a difference, and at the end.
void checkCells() {
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell& cell = console.cells[row][column];
      const ScreenCell& expected = model.cells[row][column];
      FUZZ_CHECK(cell.attr <= 0xFF || cell.attr == kConsoleAttr);
      FUZZ_CHECK(cell.ch == expected.ch && cell.attr == expected.attr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetConsole();
  model.attr = kConsoleAttr;
  model.cursorType = kCursorNormal;
  model.clear();
  Reader in{data, size};
  while (!in.done()) {
    switch (in.byte() % 8) {
      case 0:
        checkCells();
        setTextMode(kTextMode80x60);
        model.attr = kConsoleAttr;
        model.clear();
        break;
      case 1:
        checkCells();
        clearScreen();
        model.clear();
        break;
      case 2: {
        const int attr = in.byte() % 2 == 0 ? in.byte() : in.number();
        setTextAttr(attr);
        model.attr = static_cast<unsigned char>(attr);
        break;
      }
      case 3: {
        const int column = in.coordinate();
        const int row = in.coordinate();
        gotoXY(column, row);
        if (column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows) {
          model.x = column;
          model.y = row;
        }
        break;
      }
      case 4: {
        // Bytes up to the first zero reach the screen, as with any C string.
        const std::string text = in.text();
        conPrintf("%s", text.c_str());
        model.write(text.substr(0, text.find('\0')));
        break;
      }
      case 5: {
        // The program passes 0 or 2; any other value still leaves one of the two.
        const int type = in.coordinate();
        setCursorType(type);
        if (type == 0)
          model.cursorType = kCursorHidden;
        else if (type == 2)
          model.cursorType = kCursorNormal;
        else
          model.cursorType = console.cursorType;
        FUZZ_CHECK(console.cursorType == kCursorHidden || console.cursorType == kCursorNormal);
        break;
      }
      case 6: {
        const int number = in.number();
        conPrintf("%d", number);
        model.write(std::to_string(number));
        break;
      }
      case 7: {
        const std::string text = in.text();
        conWrite(text.data(), text.size());
        model.write(text);
        break;
      }
    }
    checkCursor();
  }
  checkCells();
  return 0;
}
