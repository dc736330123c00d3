// The command loop on the in-memory screen, with keys fed from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "frontend.h"
#include "test_support.h"

namespace {

// Scripted keys drive mainLoop to its end, and the tests then read what is left on the shared
// in-memory console: text, cell attributes and cursor. Each run resets the console, queues the
// keys and enters the loop, so screens can be compared between runs but nothing typed carries
// over. In a script the first 1 or 2 is the menu key and what follows is typed at the prompt, so
// "23" asks for number 3. The return value tells how the loop ended: 0 for Esc on the main screen,
// 1 for running out of keys.
const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

// Runs the loop over `keys` (then end of input) on a console fresh from start.
int runLoop(const std::string& keys) {
  resetConsole();
  feedKeys(keys);
  return mainLoop();
}

// A snapshot of text only; colours are not in it, so a test that cares about them has to check
// cellAttr as well.
std::vector<std::string> screenRows() {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) rows.push_back(screenText(row));
  return rows;
}

TEST(CommandLoop, EscLeavesWithZeroAndKeepsTheScreen) {
  // The "2" after Esc must stay unread: acting on it would replace the list with the number prompt
  // and end with 1.
  EXPECT_EQ(runLoop("1sqrt" + kEnter + kEsc + "2"), 0);
  EXPECT_EQ(screenText(12, 14), "10  -  sqrt(1+x)-1-x/2");
}

TEST(CommandLoop, EndOfInputEndsTheLoopWithOne) {
  // Input runs out in three places: at the menu, inside a search text and inside a number.
  for (const std::string& keys : {std::string(""), std::string("1sq"), std::string("23")}) {
    EXPECT_EQ(runLoop(keys), 1) << keys;
  }
}

TEST(CommandLoop, FirstScreenIsTheMainScreenInTheConsoleColours) {
  runLoop("");
  EXPECT_EQ(screenText(7, 10), "║  1-Поиск функции │ 2-Вывод таблицы функции │  Esc-Выход  ║");
  EXPECT_EQ(cellAttr(1, 1), kConsoleAttr);
  EXPECT_EQ(cellAttr(10, 1), 23);
  EXPECT_EQ(cellAttr(40, 30), kConsoleAttr);
  EXPECT_EQ(console.cursorType, kCursorHidden);
}

TEST(CommandLoop, OtherKeysChangeNothing) {
  runLoop("");
  const std::vector<std::string> before = screenRows();
  runLoop("x3\t \b\x7f\r");
  EXPECT_EQ(screenRows(), before);
  EXPECT_EQ(cellAttr(40, 30), kConsoleAttr);
}

TEST(CommandLoop, SearchAsksThenListsUnderItsHeading) {
  runLoop("1");
  EXPECT_EQ(screenText(10), "         Введите строку поиска:");
  EXPECT_EQ(cellAttr(10, 10), 23);
  EXPECT_EQ(console.cursorType, kCursorNormal);
  // The prompt fills 31 columns and the cursor stands two further on, at 33; the number prompt
  // below has 27 and gives 29.
  EXPECT_EQ(console.cursorX, 33);
  EXPECT_EQ(cellAttr(40, 30), 23);  // the second screen is blue all over

  runLoop("1 cos" + kEnter);
  EXPECT_EQ(screenText(10), "         Результат поиска по ключевому слову 'cos':");
  EXPECT_EQ(cellAttr(10, 10), 29);
  EXPECT_EQ(screenText(11), "");
  EXPECT_EQ(screenText(12, 14), "24  -  pow(e,cos(x))*cos(sin(x))");
  EXPECT_EQ(console.cursorType, kCursorHidden);
}

TEST(CommandLoop, SearchWithoutMatchesShowsOnlyTheMessage) {
  // The search is case-sensitive: entry 24's formula contains "sin", yet "SIN" finds nothing.
  runLoop("1SIN" + kEnter);
  EXPECT_EQ(screenText(10), "           По Вашему запросу 'SIN' ничего не найдено");
  EXPECT_EQ(cellAttr(12, 10), 28);
  for (int row = 11; row <= kScreenRows; ++row) EXPECT_EQ(screenText(row), "") << row;
}

TEST(CommandLoop, TypingIsEditedAndEnterOnNothingWaits) {
  // Neither the bare Enter nor the one after two spaces submits, and the backspace removes the x,
  // leaving "sqrt".
  runLoop("1" + kEnter + "  " + kEnter + "sqrtx\b" + kEnter);
  EXPECT_EQ(screenText(10), "         Результат поиска по ключевому слову 'sqrt':");
  EXPECT_EQ(screenText(18, 14), "51  -  log(x+sqrt(1+x*x))");
}

TEST(CommandLoop, EscWhileTypingReturnsToTheMainScreen) {
  // Esc at a prompt only abandons the typing, so the loop still ends by lack of input, with 1.
  EXPECT_EQ(runLoop("1abc" + kEsc), 1);
  EXPECT_EQ(screenText(10), "");
  // The high four bits hold the background; the text colour is left open here.
  EXPECT_EQ(cellAttr(40, 30) >> 4, 1);  // cleared on blue
  EXPECT_EQ(console.cursorType, kCursorHidden);
  EXPECT_EQ(runLoop("21" + kEsc + "1SIN" + kEnter), 1);  // the loop goes on after it
  EXPECT_EQ(screenText(10, 12), "По Вашему запросу 'SIN' ничего не найдено");
}

TEST(CommandLoop, TableAsksAtRowTenAndShowsTheTable) {
  runLoop("2");
  EXPECT_EQ(screenText(10), "         Введите № функции:");
  EXPECT_EQ(console.cursorX, 29);
  EXPECT_EQ(console.cursorType, kCursorNormal);
  runLoop("2 +3" + kEnter);
  EXPECT_EQ(screenText(10, 14), "Таблица значений функции 1/(1+x*x):");
  // Menu key 2, then number 0: entries count from zero, so 56 is the first number past the end.
  runLoop("20" + kEnter);
  EXPECT_EQ(screenText(10, 14), "Таблица значений функции x/2:");
}

TEST(CommandLoop, NumbersWithoutAnEntryGetTheAbsenceMessage) {
  struct Case {
    std::string typed;
    std::string shown;  // between the quotes
  } const cases[] = {
      {"56", "56"},
      {"-1", "-1"},
      {"-2147483648", "-2147483648"},
      {"abc", "abc"},                  // not a number: the text as typed
      {"2147483648", "2147483648"},    // does not fit an int
      {"99999999999", "99999999999"},  //
      {"- 5", "- 5"},
      {"4x", ""},  // a number after all: entry 4's table
  };
  for (const Case& c : cases) {
    runLoop("2" + c.typed + kEnter);
    // An empty text marks the case that expects a table: "4x" is read as 4 and the rest is
    // ignored.
    if (c.shown.empty()) {
      EXPECT_EQ(screenText(10, 14), "Таблица значений функции 1/pow(1+x,2):") << c.typed;
      continue;
    }
    EXPECT_EQ(screenText(10), "           Функция с номером = '" + c.shown + "' отсутствует")
        << c.typed;
    EXPECT_EQ(cellAttr(12, 10), 28) << c.typed;
    EXPECT_EQ(screenText(11), "") << c.typed;
  }
}

// A course that numbers its own way: 7 is entry 3 from a = 0.1, 8 is entry
// 26 in 100 rows.
int runCourseLoop(const std::string& keys) {
  // Built once and passed by address, so it is static and outlives every run.
  static const ScreenCourse course = [] {
    ScreenCourse c;
    c.variants.push_back({7, 3, entryParams(3)});
    c.variants[0].params.a = 0.1f;
    c.variants.push_back({8, 26, entryParams(26)});
    c.variants[1].params.rows = 100;
    return c;
  }();
  resetConsole();
  feedKeys(keys);
  return mainLoop(&course);
}

TEST(CommandLoop, CourseNumbersItsVariantsAndShowsThemAtItsParameters) {
  runCourseLoop("2");
  EXPECT_EQ(screenText(10), "         Введите № варианта курса:");
  runCourseLoop("27" + kEnter);
  EXPECT_EQ(screenText(10, 14), "Таблица значений функции 1/(1+x*x):");
  EXPECT_EQ(screenText(11, 14), "параметры курса; в каталоге a=-0.7");
  // With x = 0.1 the SE column is 1 - 0.01 + 0.0001 = 0.9901, which shows that the course's a was
  // used.
  EXPECT_EQ(screenText(14, 14), "X= 0.100000  SN= 0.990099  SE= 0.990100  Y= 0.990099");
  // Entry 3 is the catalogue's, not the course's.
  runCourseLoop("23" + kEnter);
  EXPECT_EQ(screenText(10, 12), "Варианта с номером = '3' в курсе нет");
  EXPECT_EQ(screenText(11, 12), "Варианты курса: 7, 8");
}

TEST(CommandLoop, LongTableWaitsForEnterOrSpaceAndAKeyMayEndIt) {
  // Variant 8 has 100 rows shown 46 at a time, so the pages end at 46, 92 and 100. Other keys such
  // as x and Tab leave the page waiting, while a menu key ends the table and is also carried out,
  // as the last case shows.
  const std::string table = "28" + kEnter;
  struct Case {
    std::string keys;
    int row;
    std::string text;
  } const cases[] = {
      {table + "x\t", 60, "Строки 1-46 из 100: Enter - следующие, Esc - конец таблицы"},
      {table + " ", 60, "Строки 47-92 из 100: Enter - следующие, Esc - конец таблицы"},
      {table + kEnter + kEnter, 60, "Строки 93-100 из 100."},
      {table + kEsc, 60, "Строки 1-46 из 100."},
      {table + "1", 10, "         Введите строку поиска:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runCourseLoop(c.keys), 1) << c.keys;
    EXPECT_EQ(screenText(c.row, c.row == 60 ? 14 : 1), c.text) << c.keys;
  }
}

}  // namespace
