// Helpers for tests that read the in-memory screen and feed it keys.
#pragma once

#include <string>

// Row `row` of the screen from `column` on, in UTF-8, trailing blanks dropped.
std::string screenText(int row, int column = 1);

// The attribute of one cell (1-based column and row).
int cellAttr(int column, int row);

// Installs a backend whose keys are the bytes of `keys`, then end of input.
// Counts the bells it was asked to ring.
void feedKeys(const std::string& keys);
int bellCount();
