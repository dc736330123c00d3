// The main screen: the frame with the title, the address and the menu on rows
// 1 to 8.
#include "console.h"
#include "frontend.h"
#include "text.h"

#ifndef SERIESLAB_WEB_ADDRESS
// A build may define its own text here; it has to be a string literal, since its length is taken
// with sizeof.
#define SERIESLAB_WEB_ADDRESS "lab3.example.org"
#endif

// Holds 1 only until the first drawMainScreen; after that the commands claim rows with
// outputRow++.
int outputRow = 1;

namespace {

constexpr int kFrameColumn = 10;
constexpr int kFrameWidth = 60;
constexpr char kWebAddress[] = SERIESLAB_WEB_ADDRESS;
constexpr int kWebAddressLength = sizeof kWebAddress - 1;
// At the longest, 57 characters, kAddressLeft shrinks to the frame byte alone and kAddressRight
// fills the last 2 of the 60 columns.
static_assert(kWebAddressLength <= kFrameWidth - 3, "the web address does not fit on row 5");

// Frame lines, in code page 866.
constexpr char kTopLine[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
constexpr char kEmptyLine[] = "\xBA                                                          \xBA";
constexpr char kTitleLeft[] = "\xBA ";
constexpr char kTitleRight[] = " \xBA";
// These 56 characters and the two bytes on either side fill the 60 columns. The static_assert
// below does not cover this row, so a new title has to keep the length.
constexpr auto kTitle = Cp1251Text(u8"Лр.№3. Программирование алгоритмов циклической структуры");
constexpr char kAddressRight[] = " \xBA";
// The bytes that break the run, at offsets 19 and 45, line up with the middle byte of each
// kMenuGap on row 7: 3 + 1 + 1 + 13 + 1 = 19 for the first. A menu word of another length shifts
// them, and then this line and kBottomLine must change too.
constexpr char kSeparator[] =
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6";
constexpr char kMenuLeft[] = "\xBA  ";
constexpr char kMenuRight[] = "  \xBA";
constexpr char kMenuGap[] = " \xB3 ";
constexpr auto kMenuSearch = Cp1251Text(u8"Поиск функции");
constexpr auto kMenuTable = Cp1251Text(u8"Вывод таблицы функции");
constexpr auto kMenuExit = Cp1251Text(u8"Выход");
constexpr char kBottomLine[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";

static_assert(sizeof kTopLine - 1 == kFrameWidth && sizeof kEmptyLine - 1 == kFrameWidth &&
              sizeof kSeparator - 1 == kFrameWidth && sizeof kBottomLine - 1 == kFrameWidth);

// The address line's left part: the frame and enough blanks to keep row 5 at
// the frame's width, whatever the address's length.
struct AddressLeft {
  char bytes[kFrameWidth] = {};
  constexpr AddressLeft() {
    bytes[0] = '\xBA';
    // For a 16-character address i runs from 1 to 41, so the row is 42 + 16 + 2 = 60 columns. The
    // bytes left at zero end the string.
    for (int i = 1; i < kFrameWidth - 2 - kWebAddressLength; ++i) bytes[i] = ' ';
  }
};
constexpr AddressLeft kAddressLeft;

// Sets no colour, so the text takes the attribute left by the call before; rows that change it
// therefore end in kFrameAttr.
void writeAt(int column, int row, const char* text) {
  gotoXY(column, row);
  conPrintf("%s", text);
}

void writeIn(int attr, const char* text) {
  setTextAttr(attr);
  conPrintf("%s", text);
}

}  // namespace

void drawMainScreen() {
  clearScreen();
  setTextAttr(kFrameAttr);
  writeAt(kFrameColumn, 1, kTopLine);
  writeAt(kFrameColumn, 2, toConsoleText(kEmptyLine));

  writeAt(kFrameColumn, 3, toConsoleText(kTitleLeft));
  writeIn(kTitleAttr, toConsoleText(kTitle.c_str()));
  writeIn(kFrameAttr, toConsoleText(kTitleRight));

  writeAt(kFrameColumn, 4, toConsoleText(kEmptyLine));

  writeAt(kFrameColumn, 5, toConsoleText(kAddressLeft.bytes));
  writeIn(kKeyAttr, kWebAddress);
  writeIn(kFrameAttr, kAddressRight);

  writeAt(kFrameColumn, 6, kSeparator);

  writeAt(kFrameColumn, 7, toConsoleText(kMenuLeft));
  writeIn(kKeyAttr, "1");
  writeIn(kFrameAttr, "-");
  writeIn(kMenuWordAttr, toConsoleText(kMenuSearch.c_str()));
  writeIn(kFrameAttr, kMenuGap);
  writeIn(kKeyAttr, "2");
  writeIn(kFrameAttr, "-");
  writeIn(kMenuWordAttr, toConsoleText(kMenuTable.c_str()));
  writeIn(kFrameAttr, kMenuGap);
  writeIn(kKeyAttr, " Esc");
  writeIn(kFrameAttr, "-");
  writeIn(kMenuWordAttr, toConsoleText(kMenuExit.c_str()));
  writeIn(kFrameAttr, kMenuRight);

  writeAt(kFrameColumn, 8, kBottomLine);

  setCursorType(kCursorHidden);
  // askAndShowTable prints its prompt without a gotoXY of its own and relies on the cursor being
  // left here.
  gotoXY(kFrameColumn, kFirstOutputRow);
  outputRow = kFirstOutputRow;
}
