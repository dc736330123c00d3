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

// The result stays where it was while texts fit the buffer, and a text longer
// than any before comes back whole.
TEST(ToConsoleText, KeepsItsBufferAndRecodesLongTextsWhole) {
  const std::string longer(200, '\xE0');  // "а" in Windows-1251
  EXPECT_EQ(std::string(toConsoleText(longer.c_str())), std::string(200, '\xA0'));
  const char* buffer = toConsoleText("ab");
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(toConsoleText("abc"), buffer);
  const std::string longest(5000, '\xE0');
  EXPECT_EQ(std::string(toConsoleText(longest.c_str())), std::string(5000, '\xA0'));
  EXPECT_STREQ(toConsoleText("x"), "x");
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

// What the screen requires cell for cell: the frame, columns 10 to 69 of rows
// 1 to 8, in 23, but for the title (27), the address and the keys (30) and
// the menu words (26). Each part is found by its text, in order along its row.
TEST_F(MainScreenTest, ColoursEachPartOfTheFrame) {
  struct Part {
    int row;
    std::string text;
    int attr;
  };
  const Part parts[] = {
      {3, "Лр.№3. Программирование алгоритмов циклической структуры", 27},
      {5, SERIESLAB_WEB_ADDRESS, 30},
      {7, "1", 30},
      {7, "Поиск функции", 26},
      {7, "2", 30},
      {7, "Вывод таблицы функции", 26},
      {7, " Esc", 30},
      {7, "Выход", 26},
  };
  int expected[9][81];
  for (auto& row : expected)
    for (int& attr : row) attr = 23;
  std::size_t from[9] = {};
  for (const Part& part : parts) {
    const std::string row = console.rowBytes(part.row);
    const std::size_t at = row.find(utf8ToCp866(part.text), from[part.row]);
    ASSERT_NE(at, std::string::npos) << part.text;
    const std::size_t length = utf8ToCp866(part.text).size();
    for (std::size_t c = at; c < at + length; ++c) expected[part.row][c + 1] = part.attr;
    from[part.row] = at + length;
  }
  for (int row = 1; row <= 8; ++row)
    for (int column = 10; column <= 69; ++column)
      EXPECT_EQ(cellAttr(column, row), expected[row][column])
          << "row " << row << " column " << column;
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
