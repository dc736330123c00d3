// Pieces of the command-line mode that its own files share.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "check.h"
#include "runner.h"
#include "similar.h"

// The command-line mode; argc > 1.
int runCommandLine(int argc, char** argv);

// Says what is wrong with the command line on standard error; returns 2.
int usageError(const std::string& message);

// A word from the command line as a message shows it: quoted, with control
// characters and bytes that are not UTF-8 as \xHH.
std::string shown(std::string_view word);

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

// check --group ROSTER (group_command.cpp): the command, with the options of
// the programs' runs, returning its exit status, and its three outputs;
// `copied` the pairs of near copies among the programs (findNearCopies).
// Files outside the roster's folder are the students' errors unless
// `allowOutside`.
int groupCommand(const std::string& rosterPath, bool json, const std::string* csvPath,
                 const RunOptions& options, bool allowOutside = false);
std::string groupText(const Roster& roster, const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied = {});
std::string groupCsv(const Roster& roster, const std::vector<StudentCheck>& results);
std::string groupJson(const std::string& rosterPath, const Roster& roster,
                      const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied = {});

// ---- Students' programs (program_runs.cpp) ----

// A run in the check's terms; its end for a spreadsheet ("не компилируется");
// its JSON, the same in the single check's report and in the group's.
StudentRun studentRunOf(const ProgramRun& run, const RunOptions& options);
// The options of a run of entry k's program: the entry's parameters as the
// answers to a program that asks for them.
RunOptions entryRunOptions(RunOptions options, int k);
const char* runEndInRussian(const std::string& end);
nlohmann::ordered_json runJson(const StudentRun& run);

// A program's source, a regular file of at most 4 MiB; on failure says why,
// in a sentence (similar_command.cpp).
bool readProgramSource(const std::string& path, std::string* text, std::string* error);
// A pair of programs in the JSON of `similar` and of the group.
nlohmann::ordered_json similarPairJson(const std::string& a, const std::string& b,
                                       const SimilarPair& pair);

// The group's programs, run for checkGroup on its threads: each distinct
// program (the same bytes, language, input and, where it includes a header
// of its own, folder) compiled and run once, whoever else handed it in.
class GroupPrograms {
 public:
  explicit GroupPrograms(const RunOptions& options);
  ~GroupPrograms();
  GroupPrograms(const GroupPrograms&) = delete;
  GroupPrograms& operator=(const GroupPrograms&) = delete;

  // A StudentProgramRunner.
  bool operator()(const RosterStudent& student, StudentRun* run, std::string* output);
  // How many distinct programs were compiled.
  std::size_t compiled() const;

 private:
  struct Result;
  using Key = std::tuple<bool, std::string, std::string, std::string>;
  RunOptions options_;
  mutable std::mutex mutex_;
  std::map<Key, std::shared_future<std::shared_ptr<const Result>>> runs_;
};

// The pairs of the group's programs that are near copies, each noted in both
// students' results (nearCopies); the verdicts are left as they are.
std::vector<SimilarPair> findNearCopies(const Roster& roster, std::vector<StudentCheck>* results);
