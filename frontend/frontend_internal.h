// Pieces of the front end that its own files share.
#pragma once

// Writes one line of the search result at the cursor: the entry number, a
// dash and the formula text.
void printSearchLine(int k, const char* text);

// The command-line mode; argc > 1.
int runCommandLine(int argc, char** argv);
