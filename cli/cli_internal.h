// Pieces of the command-line mode that its own files share.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text.h"

// The command-line mode; argc > 1.
int runCommandLine(int argc, char** argv);

// Says what is wrong with the command line on standard error; returns 2.
int usageError(const std::string& message);

// Writes bytes as the file named path (UTF-8), whole or not at all: a write
// that fails leaves the file that was there as it was. On failure says why
// on standard error and returns false.
bool writeOutputFile(const std::string& path, const std::string& bytes);

// Whether a word is the name of a command (or --help, --version).
bool isCommandName(std::string_view word);

// Reads an entry number: digits only, from 0 to 55.
bool parseEntry(std::string_view text, int* entry);

// The usage error for a word that is no entry number; returns 2.
int noEntry(std::string_view word);

// The words after a command: its options, which may stand anywhere among its
// operands. Options are long (--terms); after "--" every word is an operand,
// and a word with one dash (-x, -1, -) always is. Some options take the word
// after them as their value (--row 3).
struct Arguments {
  std::vector<std::string_view> operands;
  std::vector<std::string_view> options;
  std::vector<std::pair<std::string_view, std::string_view>> values;  // option, its value

  bool has(std::string_view option) const;
  // The value given with option, or nullptr.
  const std::string_view* value(std::string_view option) const;
};

// check K [FILE] and check --group ROSTER (check_command.cpp).
int checkCommand(const Arguments& args);

// similar FILE... (similar_command.cpp): near copies among programs.
int similarCommand(const Arguments& args);

// The commands that look inside a series (series_commands.cpp); each returns
// the exit status.
int termsCommand(const Arguments& args);
int plotCommand(const Arguments& args);
// The tables of these entries as CSV, after one header line.
void printCsv(const std::vector<int>& entries);

// The --help text: the synopsis, the commands and the options.
const char* helpText();

// "serieslab VERSION", with " (commit HASH)" when built from a git checkout,
// and a newline.
std::string versionText();
