// Pieces of the front end that its own files share.
#pragma once

#include <string>

// Writes one line of the search result at the cursor: the entry number, a
// dash and the formula text.
void printSearchLine(int k, const char* text);

// The command-line mode; argc > 1.
int runCommandLine(int argc, char** argv);

// The --help text: the synopsis, the commands and the options.
const char* helpText();

// "serieslab VERSION", with " (commit HASH)" when built from a git checkout,
// and a newline.
std::string versionText();
