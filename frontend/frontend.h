// The program's face: the main screen, the command loop with its keyword
// search, and the value table drawn on the screen.
#pragma once

#include <cstddef>
#include <cstdint>

// The next output row; drawMainScreen sets it to the first below the menu.
extern int outputRow;
inline constexpr int kFirstOutputRow = 10;

// Clears the console and draws the eight-line frame with title and menu.
void drawMainScreen();

// Draws a computed value table at outputRow: heading, parameter line and its
// first shownRows rows (all of them by default). A table at a course's
// parameters names on the line under the heading what the catalogue has.
struct ValueTable;
void drawValueTable(const ValueTable& table, std::size_t shownRows = SIZE_MAX);
// Draws rows from .. to - 1 of a table at outputRow, one a line.
void drawValueRows(const ValueTable& table, std::size_t from, std::size_t to);

// Computes and draws entry k's table; the program's "2" command.
void printValueTable(int k);

// Writes v with as many decimals as it needs, at most cap, and a blank.
void printAdaptive(double v, int cap);

// Writes one line of the search result at the cursor: the entry number, a
// dash and the formula text.
void printSearchLine(int k, const char* text);

// Lists the entries whose formula text holds query; returns how many.
int searchFunctions(const char* query);

// The interactive program: runs until Esc (returns 0) or until the keyboard
// goes away (returns 1).
int mainLoop();
