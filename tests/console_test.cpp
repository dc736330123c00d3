/*
 * Drives the in-memory console through its calls and compares the cells, cursor and attribute with
 * what a window of 80 columns and 60 rows should hold. Each ConsoleTest case starts from a reset
 * screen with no keys queued, then moves the cursor, prints or feeds keys, and reads rows back
 * with screenText. Columns and rows count from 1. Input cases must queue their keys before calling
 * conScanf. The code page case needs no screen and stands outside the fixture.
 */
#include "console.h"
#include "text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "test_support.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The console is one global object, so without this a case would start with the cursor, text
    // and attribute the previous one left.
    resetConsole();
    feedKeys("");
  }
};

TEST_F(ConsoleTest, TextWrapsAtTheRightEdge) {
  setTextAttr(23);
  // Columns 78 to 80 take "abc"; "de" wraps to columns 1 and 2 of row 4, which leaves the cursor
  // at column 3.
  gotoXY(78, 3);
  conPrintf("abcde");
  EXPECT_EQ(screenText(3, 78), "abc");
  EXPECT_EQ(screenText(4), "de");
  EXPECT_EQ(console.cursorX, 3);
  EXPECT_EQ(console.cursorY, 4);
  EXPECT_EQ(cellAttr(1, 4), 23);
}

TEST_F(ConsoleTest, LineFeedMovesDownAndKeepsTheColumn) {
  gotoXY(14, 5);
  conPrintf("ab\ncd");
  EXPECT_EQ(screenText(5), std::string(13, ' ') + "ab");
  // After "ab" in columns 14 and 15 the cursor is at 16, and the line feed keeps it there, hence
  // 15 blanks.
  EXPECT_EQ(screenText(6), std::string(15, ' ') + "cd");
}

TEST_F(ConsoleTest, PassingTheLastRowScrollsUp) {
  gotoXY(1, 59);
  conPrintf("first");
  gotoXY(1, 60);
  setTextAttr(30);
  conPrintf("second\n");
  EXPECT_EQ(screenText(58), "first");
  EXPECT_EQ(screenText(59), "second");
  EXPECT_EQ(screenText(60), "");
  EXPECT_EQ(cellAttr(1, 60), 30);  // the new row is blank in the current attribute
  EXPECT_EQ(console.cursorY, 60);
  EXPECT_EQ(console.cursorX, 7);

  gotoXY(80, 60);
  conPrintf("!");  // a wrap below the last row scrolls too
  EXPECT_EQ(screenText(59, 80), "!");
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 60);
}

TEST_F(ConsoleTest, MovesOutsideTheWindowAreIgnored) {
  gotoXY(5, 7);
  // One step past each of the four edges, then both coordinates negative; the cursor must stay
  // put, not be clamped.
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 61}, {-3, -3}}) {
    gotoXY(column, row);
    EXPECT_EQ(console.cursorX, 5);
    EXPECT_EQ(console.cursorY, 7);
  }
  gotoXY(80, 60);
  EXPECT_EQ(console.cursorX, 80);
  EXPECT_EQ(console.cursorY, 60);
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentAttributeAndHomesTheCursor) {
  EXPECT_EQ(cellAttr(40, 30), kConsoleAttr);
  setTextAttr(23);
  gotoXY(20, 20);
  clearScreen();
  EXPECT_EQ(cellAttr(1, 1), 23);
  EXPECT_EQ(cellAttr(80, 60), 23);
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 1);
  // Unlike clearScreen, setting the mode also puts the attribute back to the default.
  setTextMode(kTextMode80x60);
  EXPECT_EQ(console.attr, kConsoleAttr);
}

TEST_F(ConsoleTest, ScanfReadsNumbersAsTyped) {
  struct Case {
    const char* keys;
    int result;
    int value;
  };
  const Case cases[] = {
      {"42\r", 1, 42},
      {"  -7\r", 1, -7},
      {"+3\r", 1, 3},
      {"12abc\r", 1, 12},
      {"abc\r", 0, 0},
      {"-\r", 0, 0},
      {"2147483647\r", 1, INT_MAX},
      {"-2147483648\r", 1, INT_MIN},
      {"2147483648\r", 0, 0},
      {"99999999999999999999\r", 0, 0},
      {"\r\r 5\r", 1, 5},  // Enter on an empty entry keeps waiting
      {"15\b7\r", 1, 17},  // Backspace takes back the last character
      {"5\x1b", kEntryCancelled, 0},
      {"5", kEntryEndOfInput, 0},
  };
  for (const Case& c : cases) {
    feedKeys(c.keys);
    int value = 0;
    EXPECT_EQ(conScanf("%d", &value), c.result) << c.keys;
    EXPECT_EQ(value, c.value) << c.keys;
  }
  feedKeys("12x\r");
  int value = 0;
  conScanf("%d", &value);
  EXPECT_EQ(lastEntryText(), "12x");
}

TEST_F(ConsoleTest, ScanfReadsOneWordAndEchoesWhatIsTyped) {
  gotoXY(10, 10);
  setTextAttr(31);
  feedKeys("  sqrt more\r");
  char word[kEntryCapacity] = "";
  EXPECT_EQ(conScanf("%s", word), 1);
  EXPECT_STREQ(word, "sqrt");
  EXPECT_EQ(screenText(10, 10), "  sqrt more");
  // Two typed blanks fill columns 10 and 11, so column 12 holds the "s".
  EXPECT_EQ(cellAttr(12, 10), 31);

  gotoXY(1, 20);
  feedKeys("ab\b\bxy\r");
  EXPECT_EQ(conScanf("%s", word), 1);
  EXPECT_STREQ(word, "xy");
  EXPECT_EQ(screenText(20), "xy");
}

TEST_F(ConsoleTest, ScanfRefusesPastNinetyNineCharactersWithTheBell) {
  feedKeys(std::string(105, 'q') + "\r");
  char word[kEntryCapacity] = "";
  EXPECT_EQ(conScanf("%s", word), 1);
  EXPECT_EQ(std::string(word), std::string(99, 'q'));
  // 105 keys less the 99 that fit leave 6 refused, with one bell for each.
  EXPECT_EQ(bellCount(), 6);
}

TEST(CodePage, ConvertsBetweenCp866AndUtf8) {
  EXPECT_EQ(cp866ToUtf8("\x82\xEB\xE5\xAE\xA4 \xFC \xC9\xCD\xBB"), "Выход № ╔═╗");
  EXPECT_EQ(utf8ToCp866("Выход №"), "\x82\xEB\xE5\xAE\xA4 \xFC");
  EXPECT_EQ(utf8ToCp866("a€b"), "a?b");  // no euro sign in code page 866
}

}  // namespace
