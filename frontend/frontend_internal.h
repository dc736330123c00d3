// Pieces of the front end that its own files share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes one line of the search result at the cursor: the entry number, a
// dash and the formula text.
void printSearchLine(int k, const char* text);

// The command-line mode; argc > 1.
int runCommandLine(int argc, char** argv);

// Says what is wrong with the command line on standard error; returns 2.
int usageError(const std::string& message);

// Reads an entry number: digits only, from 0 to 55.
bool parseEntry(std::string_view text, int* entry);

// The commands that look inside a series (series_commands.cpp); each returns
// the exit status.
int termsCommand(const std::vector<std::string_view>& args);
int plotCommand(const std::vector<std::string_view>& args);
// The tables of these entries as CSV, after one header line.
void printCsv(const std::vector<int>& entries);

// The --help text: the synopsis, the commands and the options.
const char* helpText();

// "serieslab VERSION", with " (commit HASH)" when built from a git checkout,
// and a newline.
std::string versionText();
