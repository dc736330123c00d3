/*
 * Checks how Windows-1251 text is recoded to CP866 and what the main screen leaves on the test
 * console. The recoding tests call toConsoleText directly; the screen tests start from a reset
 * console on which drawMainScreen has run once, then read text, colours and cursor back. Rows and
 * columns count from 1, and the frame takes columns 10 to 69 of rows 1 to 8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console.h"
#include "frontend.h"
#include "test_support.h"
#include "text.h"

namespace {

TEST(ToConsoleText, RecodesWindows1251ToCp866) {
  struct Case {
    const char* in;
    const char* out;
  };
  // CP866 keeps its small letters in two runs, so п (EF) becomes AF while р, the next byte (F0),
  // becomes E0.
  const Case cases[] = {
      {"\xC2\xFB\xF5\xEE\xE4", "\x82\xEB\xE5\xAE\xA4"},          // "Выход"
      {"\xB9 3", "\xFC 3"},                                      // "№"
      {"\xA8\xB8\xC0\xEF\xF0\xFF", "\xF0\xF1\x80\xAF\xE0\xEF"},  // Ё ё А п р я
      {"x/2 (1+x) \xBA \xB3", "x/2 (1+x) \xBA \xB3"},            // ASCII and frame bytes pass
  };
  for (const Case& c : cases) EXPECT_STREQ(toConsoleText(c.in), c.out);
}

// The recoding buffer is kept while texts fit and grows for a longer one,
// which then comes back whole (recodingCapacity is there for this test).
TEST(ToConsoleText, GrowsItsBufferOnlyWhenNeeded) {
  const std::string longer(200, 'a');
  toConsoleText(longer.c_str());
  const unsigned capacity = recodingCapacity();
  // 200 characters and the terminating zero.
  EXPECT_GE(capacity, 201u);
  const char* buffer = toConsoleText("ab");
  EXPECT_EQ(recodingCapacity(), capacity);
  // EXPECT_EQ on two char pointers compares addresses, not text, so this holds only if the buffer
  // stayed where it was.
  EXPECT_EQ(toConsoleText("abc"), buffer);           // reused, not reallocated
  // Ten characters past the capacity force the buffer to grow; with the terminating zero they need
  // capacity + 11.
  const std::string longest(capacity + 10, '\xE0');  // "а" in Windows-1251
  EXPECT_EQ(std::string(toConsoleText(longest.c_str())), std::string(capacity + 10, '\xA0'));
  EXPECT_GE(recodingCapacity(), capacity + 11);
}

class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsole();
    drawMainScreen();
  }
};

TEST_F(MainScreenTest, DrawsTheFrameTitleAndMenu) {
  const std::string pad(9, ' ');
  const char* expected[] = {
      "╔══════════════════════════════════════════════════════════╗",
      "║                                                          ║",
      "║ Лр.№3. Программирование алгоритмов циклической структуры ║",
      "║                                                          ║",
      nullptr,  // the address line, below
      "╟──────────────────┬─────────────────────────┬─────────────╢",
      "║  1-Поиск функции │ 2-Вывод таблицы функции │  Esc-Выход  ║",
      "╚══════════════════╧═════════════════════════╧═════════════╝",
  };
  for (int row = 1; row <= 8; ++row) {
    // expected[4] is null, and adding a null pointer to a string is undefined.
    if (row == 5) continue;
    EXPECT_EQ(screenText(row), pad + expected[row - 1]);
  }
  // Whatever the address's length, it ends where the title ends.
  const std::string address = SERIESLAB_WEB_ADDRESS;
  // The address ends in column 67: one of 16 characters gets 41 blanks before it and starts in
  // column 52.
  EXPECT_EQ(screenText(5), pad + "║" + std::string(57 - address.size(), ' ') + address + " ║");
  for (int row = 9; row <= 60; ++row) EXPECT_EQ(screenText(row), "") << row;
  EXPECT_EQ(outputRow, 10);
  EXPECT_EQ(console.cursorX, 10);
  EXPECT_EQ(console.cursorY, 10);
  EXPECT_EQ(console.cursorType, kCursorHidden);
  EXPECT_EQ(console.attr, 23);
}

TEST_F(MainScreenTest, ColoursEachPartOfTheFrame) {
  struct Span {
    int row, from, to, attr;
  };
  // Both ends of a span are included. In row 7 the key "1" in column 13 has 30, its dash 23 and
  // its label in columns 15 to 27 has 26. Row 5 expects an address of 16 characters.
  const Span spans[] = {
      {1, 10, 69, 23}, {3, 10, 11, 23}, {3, 12, 67, 27}, {3, 68, 69, 23}, {5, 10, 51, 23},
      {5, 52, 67, 30}, {5, 68, 69, 23}, {7, 10, 12, 23}, {7, 13, 13, 30}, {7, 14, 14, 23},
      {7, 15, 27, 26}, {7, 28, 30, 23}, {7, 31, 31, 30}, {7, 32, 32, 23}, {7, 33, 53, 26},
      {7, 54, 56, 23}, {7, 57, 60, 30}, {7, 61, 61, 23}, {7, 62, 66, 26}, {7, 67, 69, 23},
      {8, 10, 69, 23},
  };
  for (const Span& s : spans)
    for (int column = s.from; column <= s.to; ++column)
      EXPECT_EQ(cellAttr(column, s.row), s.attr) << "row " << s.row << " column " << column;
}

TEST_F(MainScreenTest, FirstScreenClearsInTheConsoleColoursLaterOnesInBlue) {
  // SetUp has already drawn once, so these cells outside the frame show the first clearing; the
  // call below is the second.
  EXPECT_EQ(cellAttr(1, 1), kConsoleAttr);
  EXPECT_EQ(cellAttr(40, 30), kConsoleAttr);
  std::string first[9];
  for (int row = 1; row <= 8; ++row) first[row] = screenText(row);
  drawMainScreen();
  EXPECT_EQ(cellAttr(1, 1), 23);
  EXPECT_EQ(cellAttr(40, 30), 23);
  drawMainScreen();
  EXPECT_EQ(outputRow, 10);
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(screenText(row), first[row]);
}

}  // namespace
