// Terminfo strings of the terminal curses has opened, ready to write. Kept
// apart because <term.h> defines macros with common names (lines, bell).
#pragma once

#include <string>

// The capability `name` (such as "sgr0" or "setaf"), with its parameter when
// it takes one, and padding applied; empty when the terminal lacks it.
std::string terminalString(const char* name, int parameter = -1);

// Whether the terminal wraps at the last column in a way that a following
// newline would double (automatic margins without the newline glitch).
bool wrapsEagerly();
