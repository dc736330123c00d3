// Pieces of the command-line mode that its own files share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "course.h"
#include "coursesite.h"
#include "evaluation.h"
#include "group.h"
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

// ---- The table a command works on (table_options.cpp) ----

// --course FILE and the parameter options --a, --b, --rows, --n, --n0, --e,
// each with its value.
const std::vector<std::string_view>& tableOptions();
// Whether any of them is given.
bool parameterOptionsGiven(const Arguments& args);

// What K and the table options choose: the entry, the course's variant
// number (-1 without --course) and the table's parameters.
struct TableChoice {
  int entry = 0;
  int variant = -1;
  TableParams params;
};

// Reads K (word) and the table options: an entry of the catalogue, or with
// --course the course's variant K; the options win over the course file.
// False after a usage error (said here; exit status 2).
bool chooseTable(const Arguments& args, std::string_view word, TableChoice* choice);
// The course a group is checked in: its file (--course), where given, and
// the parameter options, which apply to every student.
struct CourseSetting {
  bool given = false;
  Course course;
  ParameterChanges options;
};
// Reads --course and the parameter options; false after a usage error.
bool courseSetting(const Arguments& args, CourseSetting* setting);
// Sets every student's entry (with a course: the course's variant's) and
// parameters: the course's, then the roster's own columns, then the
// options; a student whose variant the course lacks, or whose parameters
// make no table, gets the reason as the line's problem.
void applyCourse(const CourseSetting& setting, Roster* roster);

// Computes the chosen table; false after a usage error where the series
// does not converge at its parameters.
bool computeChosenTable(const TableChoice& choice, ValueTable* table);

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
// One table (a course's) as CSV, after the header line.
void printCsv(const ValueTable& table);

// The --help text: the synopsis, the commands and the options, its lines
// wrapped to at most `columns` columns.
std::string helpText(int columns);

// "serieslab VERSION", with " (commit HASH)" when built from a git checkout,
// and a newline.
std::string versionText();

// check --group ROSTER (group_command.cpp): the command, with the options of
// the programs' runs and the number of threads (0: one a processor); files
// outside the roster's folder are the students' errors unless allowOutside.
// Returns the exit status.
int groupCommand(const std::string& rosterPath, bool json, const std::string* csvPath,
                 const RunOptions& options, unsigned jobs, const CourseSetting& course,
                 const std::vector<std::string>& templates, const std::string* htmlPath,
                 bool allowOutside);
// The same for a roster made otherwise (a downloaded assignment's), the course already applied,
// named `rosterPath` in the JSON and in errors; the results into *checked, and `amend`, when given,
// may change them before they are written.
int checkRosterGroup(const std::string& rosterPath, const Roster& roster, bool json,
                     const std::string* csvPath, const RunOptions& options, unsigned jobs,
                     std::vector<StudentCheck>* checked,
                     const std::function<void(std::vector<StudentCheck>*)>& amend = {},
                     const std::vector<std::string>& templates = {},
                     const std::string* htmlPath = nullptr);
// A group's error: said on standard error (and as JSON); returns 2.
int groupError(const std::string& rosterPath, bool json, const std::string& message);

// check --group DOWNLOAD (download_command.cpp): an assignment as the
// course site downloads it, a folder or a zip.
struct DownloadOptions {
  const std::string* variants = nullptr;  // --roster
  const std::string* worksheet = nullptr;
  const std::string* worksheetOut = nullptr;
  const std::string* grades = nullptr;
  std::optional<GradeRule> rule;
};
// Whether a path is a download: a folder, a .zip, or a file that starts as a
// zip.
bool isDownload(const std::string& path);
int downloadCommand(const std::string& path, bool json, const std::string* csvPath,
                    const RunOptions& runOptions, unsigned jobs, const CourseSetting& course,
                    const DownloadOptions& options);

// The texts of the teacher's templates given with --template, each a
// program's source; on failure says why on standard error (similar_command.cpp).
bool readTemplates(const Arguments& args, std::vector<std::string>* templates);
