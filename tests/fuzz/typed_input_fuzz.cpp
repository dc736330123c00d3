// Fuzzes the reading of typed input: any keys go in through a scripted
// backend, and what conScanf reads out must agree with the text typed.
//
// The first byte picks the format ("%d" when even, "%s" when odd) and where on
// the screen the entry starts; every further byte is a key, 0 standing for a
// key without a character (an arrow, a function key). Entries are read one
// after another until the keys run out.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console.h"
#include "fuzz_check.h"

namespace {

const uint8_t* keys = nullptr;
size_t keyCount = 0;
size_t nextKey = 0;
int bells = 0;

int scriptedKey() {
  if (nextKey >= keyCount) return kKeyEndOfInput;
  const uint8_t key = keys[nextKey++];
  return key == 0 ? kKeyOther : key;
}
void ring() {
  ++bells;
}
void showNothing() {}
void setNoMode(int) {}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// What one entry should come to: the keys replayed by the editing rules.
struct Expected {
  int result;  // kEntryCancelled, kEntryEndOfInput, or 0 when Enter ended it
  std::string text;
  int bells = 0;
};

Expected editEntry(size_t from) {
  Expected expected{kEntryEndOfInput, {}};
  for (size_t i = from; i < keyCount; ++i) {
    const int key = keys[i] == 0 ? kKeyOther : keys[i];
    if (key == kKeyEscape) return {kEntryCancelled, expected.text, expected.bells};
    if (key == kKeyEnter || key == '\n') {
      if (expected.text.find_first_not_of(" \t") != std::string::npos) {
        expected.result = 0;
        return expected;
      }
    } else if (key == kKeyBackspace || key == 127) {
      if (!expected.text.empty()) expected.text.pop_back();
    } else if (key >= ' ' && key != kKeyOther) {
      if (expected.text.size() < kEntryCapacity - 1)
        expected.text.push_back(static_cast<char>(key));
      else
        ++expected.bells;
    }
  }
  return expected;
}

void checkNumber(int result, int value, const std::string& text) {
  // strtoll reads the same syntax: blanks, an optional sign, digits.
  errno = 0;
  char* end = nullptr;
  const long long reading = std::strtoll(text.c_str(), &end, 10);
  const bool fits =
      end != text.c_str() && errno != ERANGE && reading >= INT_MIN && reading <= INT_MAX;
  FUZZ_CHECK(result == (fits ? 1 : 0));
  if (fits) FUZZ_CHECK(value == reading);
}

void checkWord(int result, const char* word, const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  FUZZ_CHECK(result == (start == std::string::npos ? 0 : 1));
  if (result != 1) return;
  size_t end = start;
  while (end < text.size() && !isBlank(text[end])) ++end;
  const size_t length = std::strlen(word);
  FUZZ_CHECK(length > 0 && length < kEntryCapacity);
  FUZZ_CHECK(text.compare(start, end - start, word) == 0);
}

// The typed text is echoed from where the entry started; what was erased is blank.
void checkEcho(int startColumn, int startRow, const std::string& text) {
  const std::string shown = console.rowBytes(startRow, startColumn) +
                            console.rowBytes(startRow + 1) + console.rowBytes(startRow + 2);
  FUZZ_CHECK(shown.compare(0, text.size(), text) == 0);
  if (text.size() < shown.size()) FUZZ_CHECK(shown[text.size()] == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool wantsInt = data[0] % 2 == 0;
  const int startColumn = 1 + data[0] / 2 % kScreenColumns;
  const int startRow = 1 + data[0] % (kScreenRows - 2);
  keys = data + 1;
  keyCount = size - 1;
  nextKey = 0;
  setConsoleBackend({scriptedKey, showNothing, ring, setNoMode});
  resetConsole();
  for (;;) {
    const Expected expected = editEntry(nextKey);
    clearScreen();
    gotoXY(startColumn, startRow);
    bells = 0;
    // Exactly the buffer conScanf is promised, so that a write past it is caught.
    auto word = std::make_unique<char[]>(kEntryCapacity);
    int number = 0;
    const int result = wantsInt ? conScanf("%d", &number) : conScanf("%s", word.get());
    const std::string& text = lastEntryText();
    FUZZ_CHECK(text == expected.text);
    FUZZ_CHECK(bells == expected.bells);
    FUZZ_CHECK(console.cursorX >= 1 && console.cursorX <= kScreenColumns);
    FUZZ_CHECK(console.cursorY >= 1 && console.cursorY <= kScreenRows);
    checkEcho(startColumn, startRow, text);
    if (expected.result != 0) {
      FUZZ_CHECK(result == expected.result);
      break;
    }
    if (wantsInt)
      checkNumber(result, number, text);
    else
      checkWord(result, word.get(), text);
  }
  return 0;
}
