// The check of a whole group, between the check, the runner and similar
// below and the command line above: the roster, the group's run on threads
// (outputs and programs), the glue that tells a program's run in the check's
// terms, and the group's text, CSV and JSON reports.
//
// `serieslab check --group ROSTER` checks it: ROSTER is a CSV file as a
// spreadsheet saves it (comma or semicolon between fields, fields in double
// quotes where they hold one, "" for a quote inside them; UTF-8 with or
// without a byte order mark, UTF-16 with or without one, or Windows-1251).
// Among its first lines that are not blank (titles may stand above it) one
// names the columns, in any order and any letter case: the student (student,
// name, ФИО, студент), the entry (entry, variant, вариант) and the student's
// output file (file, output, файл), relative to the roster's folder, which
// may instead be the source of the student's program (.c, .cpp, .cc, .cxx),
// and, where the programs ask for their parameters, what they read (input,
// ввод); other columns are ignored. Every student is checked exactly as
// `serieslab check K FILE` checks that file; a line below the header that
// cannot be used is in the results too, not checked, with its reason.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check.h"
#include "runner.h"
#include "similar.h"

// A roster has at most this many lines of students.
inline constexpr std::size_t kMaxRosterLines = 5000;

// One line of the roster below its header that is not blank: a student, or
// why the line cannot be checked.
struct RosterStudent {
  int line = 0;      // the roster's line where the student's record starts
  std::string name;  // as the roster has it
  // -1 where the line has no entry that can be used; where the line gives
  // none (and has no problem) the variant is found from the output.
  int entry = -1;
  std::string file;                 // as the roster has it
  std::string path;                 // the file as it is opened: relative to the roster's folder
  std::string problem;              // why the line cannot be checked; "" for a student
  std::string input;                // the program's standard input, from the input column
  std::vector<std::string> fields;  // every field of the record, as the roster has it
  // Where the roster numbers variants its course's way (courseNumbering):
  // the variant as the roster has it, which the caller turns into an entry.
  int variant = -1;
  // The roster's own columns of a table's parameters (a, b, rows, N, N0, E),
  // as they are; "" where the roster has none. The caller reads them.
  std::array<std::string, 6> parameters{};
  // The table the student is checked against, where not the entry's own
  // (set by the caller, from a course and the columns above).
  std::optional<TableParams> params{};
};

struct Roster {
  char separator = ',';
  std::vector<std::string> headings;    // the header's fields, as the roster has them
  std::vector<RosterStudent> students;  // in the roster's order
  // The course's variants, where the caller checks the group in a course:
  // the variant of a line that gives none is looked for among them.
  std::vector<CourseVariantChoice> courseVariants;
};

// Reads a roster from its bytes; relative files are found in `folder` ("" for
// the current one, else ending in a separator). False, with *error, when the
// roster cannot be used: no header, no line below it, too many lines.
// With courseNumbering the variant column holds a course's numbers (any
// whole number from 0), kept in `variant` with the entry left at -1.
bool parseRoster(const std::string& bytes, const std::string& folder, Roster* roster,
                 std::string* error, bool courseNumbering = false);
// The same from a file (a regular file of at most kMaxCheckInput bytes),
// which may also be missing or unreadable.
bool readRoster(const std::string& path, Roster* roster, std::string* error,
                bool courseNumbering = false);

// "" when the file at `path` lies inside the folder of the roster at
// `rosterPath` once links are resolved (or does not exist, which is said
// elsewhere); else why it is refused, in a student's error's words
// (roster_folder.cpp).
std::string outsideRosterFolder(const std::string& rosterPath, const std::string& path);

// What the check of one student's file came to.
struct StudentCheck {
  Outcome status = Outcome::CannotCheck;  // as `serieslab check K FILE` ends
  std::string error;                      // why the file cannot be checked (CannotCheck)
  int matchedRows = 0;
  int referenceRows = 0;
  // The parameter line the student was checked at, where not the catalogue's.
  std::string params;
  // Where the roster gave no variant: what the output was found to be.
  std::string found;
  bool doubleTable = false;               // every row matches, some only as the double table
  std::vector<std::string> diagnoses;     // the names of the mistakes, each once
  std::vector<std::string> explanations;  // the first sentence of each message, each once
  std::vector<std::string> messages;      // each mistake's whole message, each once
  // The other students (their places in the roster) whose output is this
  // one's, line ends aside, and wrong: copied, or made by one program.
  std::vector<std::size_t> sameOutputAs;
  // Where the roster names a program: how it ran.
  std::optional<StudentRun> run;
  // The other students (their places) whose programs are near copies of this
  // one's; the verdict is the same with or without them.
  std::vector<std::size_t> nearCopies;
  bool operator==(const StudentCheck&) const = default;
};

StudentCheck studentCheckOf(const FileCheck& checked);

// Runs the program of a student whose file is a program's source: true, with
// how it ran and what it printed; false for an output file, which the group
// reads itself. Called on several threads at once.
using StudentProgramRunner =
    std::function<bool(const RosterStudent& student, StudentRun* run, std::string* output)>;

// Checks every student on `threads` threads (0: one for each processor the
// process may use, availableProcessors), each file as
// checkFile checks it, but for files that are not regular files (a folder, a
// FIFO, a device), which are not read, and programs, which `runProgram` runs
// when given and checkProgramOutput checks; the results in the roster's
// order. `progress`, when given, is called after every file with how many are
// done, on one thread at a time.
std::vector<StudentCheck> checkGroup(const Roster& roster, unsigned threads,
                                     const std::function<void(std::size_t done)>& progress = {},
                                     const StudentProgramRunner& runProgram = {});

struct GroupSummary {
  int students = 0;
  int passed = 0;      // Outcome::Match
  int notChecked = 0;  // Outcome::CannotCheck
  // Each diagnosis with how many students it was named for, the most
  // frequent first, then by name.
  std::vector<std::pair<std::string, int>> mistakes;
};
GroupSummary summarizeGroup(const std::vector<StudentCheck>& results);

// Match when every student passes, else Differs.
Outcome groupStatus(const std::vector<StudentCheck>& results);

// ---- The group's reports (reports.cpp) ----

// The three outputs of `check --group`: the text for the teacher, the CSV for
// a spreadsheet and the JSON for a course site; `copied` the pairs of near
// copies among the programs (findNearCopies).
std::string groupText(const Roster& roster, const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied = {});
std::string groupCsv(const Roster& roster, const std::vector<StudentCheck>& results,
                     const std::vector<SimilarPair>& copied = {});
std::string groupJson(const std::string& rosterPath, const Roster& roster,
                      const std::vector<StudentCheck>& results,
                      const std::vector<SimilarPair>& copied = {});

// ---- Students' programs (program_runs.cpp) ----

// A run in the check's terms; its end for a spreadsheet ("не компилируется");
// its JSON, the same in the single check's report and in the group's.
StudentRun studentRunOf(const ProgramRun& run, const RunOptions& options);
// The options of a run of a program whose table has parameters p: those
// parameters as the answers to a program that asks for them.
RunOptions tableRunOptions(RunOptions options, const TableParams& p);
const char* runEndInRussian(const std::string& end);
nlohmann::ordered_json runJson(const StudentRun& run);

// A program's source, a regular file of at most 4 MiB; on failure says why,
// in a sentence.
bool readProgramSource(const std::string& path, std::string* text, std::string* error);
// A pair of programs in the JSON of `similar` and of the group.
nlohmann::ordered_json similarPairJson(const std::string& a, const std::string& b,
                                       const SimilarPair& pair);
// A pair's confidence in the teacher's words ("похоже").
std::string confidenceText(Confidence confidence);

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
  // The source of the program at `path` as it was read for its run, or
  // nullptr where it was not (not a program, or it could not be read).
  const std::string* source(const std::string& path) const;

 private:
  struct Result;
  using Key = std::tuple<bool, std::string, std::string, std::string>;
  RunOptions options_;
  mutable std::mutex mutex_;
  std::map<Key, std::shared_future<std::shared_ptr<const Result>>> runs_;
  std::map<std::string, std::string> sources_;  // by the student's path
};

// The pairs of the group's programs that are near copies, each noted in both
// students' results (nearCopies); the verdicts are left as they are. The
// sources are those `programs` read for the runs, not read again; code of the
// teacher's `templates` counts for nothing. With `html`, the page of the pairs
// (similarHtml) is left there.
std::vector<SimilarPair> findNearCopies(const Roster& roster, const GroupPrograms& programs,
                                        std::vector<StudentCheck>* results,
                                        const std::vector<std::string>& templates = {},
                                        std::string* html = nullptr);
