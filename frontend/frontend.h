// The program's face: the main screen, the command loop with its keyword
// search, and the value table drawn on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation.h"

// The next output row; drawMainScreen sets it to the first below the menu.
extern int outputRow;
inline constexpr int kFirstOutputRow = 10;

// Clears the console and draws the eight-line frame with title and menu.
void drawMainScreen();

// Draws a computed value table on `screen` from *row on (the heading, the
// parameter line, its first shownRows rows: all of them by default), *row
// left at the row below it. A table at a course's parameters names on the
// line under the heading what the catalogue has.
class Screen;
void drawValueTable(Screen& screen, int* row, const ValueTable& table,
                    std::size_t shownRows = SIZE_MAX);
// Draws rows from .. to - 1 of a table on `screen` from *row on, one a line.
void drawValueRows(Screen& screen, int* row, const ValueTable& table, std::size_t from,
                   std::size_t to);

// Computes and draws entry k's table on the console at outputRow; the
// program's "2" command.
void printValueTable(int k);

// Writes v on the console at the cursor with as many decimals as it needs,
// at most cap, and a blank (the parameter line's numbers, adaptiveText).
void printAdaptive(double v, int cap);

// Writes one line of the search result at the cursor of `screen`: the entry
// number, a dash and the formula text.
void printSearchLine(Screen& screen, int k, const char* text);

// The search's message for a query that matches nothing, in Windows-1251: a
// printf format whose %s is the query, with its line end.
const char* nothingFoundFormat();

// Lists on the console, from outputRow on, the entries whose formula text
// holds query (matchingEntries); returns how many. Entry 55 is current after
// it, as after making every entry current in turn.
int searchFunctions(const char* query);

// A course the screen program may be started with: its variants as the "2"
// command shows them, each the number the student types, the catalogue entry
// it is and the table's parameters. The search stays the catalogue's.
struct ScreenVariant {
  int number = 0;
  int entry = 0;
  TableParams params;
};
struct ScreenCourse {
  std::vector<ScreenVariant> variants;
};

// Computes and draws a course's variant's table on the console at outputRow,
// a page at a time where it is longer than the screen, or says in the
// failure message's place why it has none. Returns the key that ended the
// paging for the command loop to act on ("1" or "2"), kKeyEndOfInput when
// the keyboard went away, 0 otherwise.
int showCourseVariant(const ScreenVariant& variant);

// The interactive program: runs until Esc (returns 0) or until the keyboard
// goes away (returns 1). With a course, "2" asks for one of its variants.
int mainLoop(const ScreenCourse* course = nullptr);
