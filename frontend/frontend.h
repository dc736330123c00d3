// The program's face: texts recoded for the console, the main screen, the
// command loop with its keyword search, and the command-line mode.
#pragma once

// The next output row; drawMainScreen sets it to the first below the menu.
extern int outputRow;
inline constexpr int kFirstOutputRow = 10;

// Recodes a zero-terminated Windows-1251 text to code page 866. The result
// lives in one growing buffer and stays valid until the next call.
const char* toConsoleText(const char* text);
// The recoding buffer's capacity in bytes (0 before the first call).
unsigned recodingCapacity();

// Clears the console and draws the eight-line frame with title and menu.
void drawMainScreen();

// Draws a computed value table at outputRow: heading, parameter line, rows.
struct ValueTable;
void drawValueTable(const ValueTable& table);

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

