// Checking a student's table: `serieslab check K [FILE]` reads what a student's
// program printed for entry K, compares it row by row with the entry's value
// table and, where the numbers differ, names the mistake that explains them.
//
// When a printed value matches. A number is compared with a reference value
// printed the way the student printed it, and the two decimals must be equal:
//   - "0.67" (two decimals) matches every value that printf("%.2f") shows as
//     0.67; "6.71141e-01" matches what "%.5e" shows as 6.71141e-01.
//   - A column whose numbers do not all carry the same number of decimals (or of
//     mantissa digits) was printed by a C++ stream, which drops trailing zeros:
//     there every number is compared with "%.Pg", P being the most significant
//     digits any number of the table shows. So "0.67" in such a column stands
//     for 0.670000 and does not match 0.671141.
//   - One unit in the last printed place is forgiven only where the reference
//     lies within two float ulps of the rounding tie between the two decimals
//     (verdict `Near`): a float program adds in float where the table adds in
//     extended precision, which moves its sums by an ulp or so, and at a tie
//     that alone flips the last digit.
//   - Also `Near`: the float table itself at the x a float program gets by
//     stepping in plain float (a + i*h or x += h, h = (b-a)/10 in float), which
//     can be an ulp off the reference's x; over a long sum that ulp shows.
//   - Also `Near`: the float table with every term rounded to float before it
//     is added, as a term function that returns float hands it over: where SN
//     cancels terms far larger than itself, their roundings show.
//   - The double-precision tables are accepted too (verdict `Double`): x
//     stepped as a + i*(b-a)/10, accumulated by adding (b-a)/10, or on the
//     reference's own float grid, every sum and term in double. The table is
//     computed at the student's own double x, where a term that meets E all
//     but exactly stops SE where the student's program stops it (a tie, noted
//     as such), and also at the two floats around it, every value between the
//     two results accepted, which absorbs what the student's double functions
//     round otherwise. A bound that is a multiple of pi is also taken at its
//     double value (b = 2*M_PI), as a double program writes it; x stepped in
//     plain float with the sums in double is a double table too.
//
// When values differ, the mistake is found by a search over the choices a
// program makes (see SeriesRules), column by column: for each column the
// combination that reproduces the most of its printed values, with the fewest
// departures from the correct program, and of it each departure that the
// column loses at least two values without (or its only one left); the
// columns' departures are named together, one program's mistakes.
//   - A row whose x is not the table's (a wrong step) is worked out at the x
//     its X stands for: every value between those at the two ends of the
//     interval that prints as X (half a unit in its last place either side)
//     is accepted, so a slope that moves the last digit within the rounding of
//     X is no mistake.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "evaluation.h"
#include "variant_search.h"

// At most `bytes` bytes of UTF-8 text, never cut inside a character, and "…"
// where it was cut.
std::string shortened(const std::string& text, std::size_t bytes);

// ---- The student's output ----

enum class TextEncoding { Utf8, Windows1251, Cp866, Utf16 };
const char* encodingName(TextEncoding encoding);

// Guesses the encoding and returns the text as UTF-8: UTF-8, UTF-16 with a
// byte order mark (what Windows PowerShell writes), or else the code page
// (1251 or 866) that a sample of the text reads best in, converted once.
std::string decodeStudentText(const std::string& bytes, TextEncoding* encoding);

enum Column { kColumnX = 0, kColumnSn = 1, kColumnSe = 2, kColumnY = 3, kColumnCount = 4 };
// Each column's name, as the report, its JSON and the mistakes' texts call it.
inline constexpr const char* kColumnNames[kColumnCount] = {"X", "SN", "SE", "Y"};

// ---- The check ----

// What the check of one output comes to, as `serieslab check` ends: every row
// matches, something differs, or the input cannot be checked at all.
enum class Outcome { Match = 0, Differs = 1, CannotCheck = 2 };

// The exit status of an outcome, and the number the JSON outputs give it.
constexpr int exitStatus(Outcome outcome) {
  return static_cast<int>(outcome);
}

// Uncheckable: a row off the table's grid whose X is printed too coarsely to
// say which x the student had, and whose value is right for some x that
// prints so: neither a match nor a mistake's evidence.
enum class Verdict { Match, Near, Double, Differs, Missing, Uncheckable };
const char* verdictName(Verdict verdict);

struct CellCheck {
  Verdict verdict = Verdict::Missing;
  std::string student;    // as printed
  std::string reference;  // the reference printed the student's way
};

enum class RowStatus { Matched, Differs, Missing, Extra };

struct RowCheck {
  RowStatus status;
  int line;       // of the student's row; 0 when it is missing
  std::string x;  // X as shown in the report
  CellCheck cells[kColumnCount];
  // The table's row, 0 to 10 as `serieslab terms K --row I` counts them; -1
  // for an extra row.
  int index = -1;
};

// The mistakes the check names. Each has one name (mistakeName), which the
// report, the JSON and the group's CSV print and scripts rely on.
enum class Mistake {
  OtherEntry,       // other-entry: the table of another entry
  RowsMissing,      // rows-missing: rows missing or extra on the right step
  Step,             // step: x stepped by something other than (b-a)/10
  BadNumber,        // bad-number: nan, inf or text where a number belongs
  TooFewDigits,     // too-few-digits: a column printed with fewer digits than the table's
  MissingColumn,    // missing-column: a table of three columns, checked on those
  PrecisePi,        // precise-pi: M_PI for the catalogue's float pi
  PreciseE,         // precise-e: M_E for the catalogue's float e
  ShortPi,          // short-pi: pi typed short: 3.14, 3.1416, 3.1415926
  ShortE,           // short-e: e typed short: 2.71, 2.718
  SnRange,          // sn-range: SN's first or last index
  SeRange,          // se-range: SE's first index
  SeSkipsLastTerm,  // se-skips-last-term: SE ends before adding the term below E
  SeStop,           // se-stop: SE ends at |t| <= E, or one term late
  SeNoAbs,          // se-no-abs: SE ends at t < E, without the absolute value
  WrongE,           // wrong-e: another E than the entry's
  SeIntegerAbs,     // se-int-abs: SE stopped by abs(t), an int's modulus, as if E were 1
  TermSign,         // term-sign: the alternating sign (-1)^n dropped or started wrong
  SeFixedCount,     // se-fixed-count: SE sums a fixed count of terms, not until E
  IntFactorial,     // int-factorial: the factorial in an int, which overflows past 12!
  SumsNotReset,     // sums-not-reset: SN or SE not set to 0 for each x, so they run on
  Unexplained,      // unexplained: values no known mistake explains
};
inline constexpr int kMistakeCount = 22;
const char* mistakeName(Mistake mistake);
// A mistake's name as a line that lists mistakes shows it: a few Russian
// words, then the name in brackets ("не те члены в SN (sn-range)").
std::string mistakeTitled(const std::string& name);

struct Diagnosis {
  Mistake mistake;
  std::string message;
};

struct CheckReport {
  int entry;
  std::string function;
  TableParams params;
  TextEncoding encoding;
  std::vector<RowCheck> rows;  // the reference rows in order, extra rows where they fall
  int matchedRows;
  int referenceRows;
  int doubleValues;  // values accepted as the double-precision table
  std::vector<Diagnosis> diagnoses;
  // Remarks that are no mistake: a table printed from b down to a, a term
  // that meets E exactly, rows past those that were read.
  std::vector<std::string> notes;
  bool descending = false;         // printed from b down to a
  bool absent[kColumnCount] = {};  // columns the student's table does not print
  // Where no row was found, why the first line that looked like one is none.
  std::string noRowsReason;
};

enum class InputProblem { None, Empty, NotText, NoDataRow };
inline constexpr int kInputProblemCount = 4;

// Checks the bytes a student's program printed against entry k's table.
CheckReport checkStudentOutput(int k, const std::string& bytes, InputProblem* problem);
// The same against entry k's table at parameters p (a course's), which
// courseTable accepts.
CheckReport checkStudentOutput(int k, const TableParams& p, const std::string& bytes,
                               InputProblem* problem);

// Why input cannot be checked, in the report's words ("" for None), with the
// reason no row was found where the check found one.
std::string inputProblemMessage(InputProblem problem, const std::string& noRowsReason = "");

// Match when every row matches and nothing is named (a table printed with too
// few digits matches without proving anything), else Differs.
Outcome checkStatus(const CheckReport& report);

// The verdict the report leads with: "Сдано: ..." for Match, else "Не сдано: "
// and the mistakes named, each once ("не те члены в SN (sn-range), ...").
std::string checkVerdict(const CheckReport& report);

std::string formatCheckReport(const CheckReport& report, bool colour);
// The report as a JSON document for scripts, whose "status" is what the check
// comes to (for a program's run, Differs where it did not end, whatever its
// rows); a caller may add to it (the run) before it is written with jsonText.
nlohmann::ordered_json checkJson(const CheckReport& report, Outcome status);
// The JSON text of checkJson at the report's own status.
std::string formatCheckJson(const CheckReport& report);
// The JSON for input that cannot be checked (Outcome::CannotCheck):
// {"entry": k, "status": 2, "error": "..."}; and its text.
nlohmann::ordered_json checkErrorJson(int k, const std::string& error);
std::string formatCheckErrorJson(int k, const std::string& error);

// A student's output is at most this long.
inline constexpr std::size_t kMaxCheckInput = 16u << 20;

// Reads an opened file to its end, at most kMaxCheckInput bytes; `name` is
// how messages call it.
bool readStudentOutput(std::FILE* file, const std::string& name, std::string* bytes,
                       std::string* error);
// Opens the file named path and reads it so.
bool readStudentFile(const std::string& path, std::string* bytes, std::string* error);

// One output checked as `serieslab check K FILE` checks it: what it comes to,
// why the output cannot be checked (CannotCheck), and the report (Match or
// Differs).
struct FileCheck {
  Outcome status = Outcome::CannotCheck;
  std::string error;
  CheckReport report{};
};
FileCheck checkFile(int k, const std::string& path);
FileCheck checkBytes(int k, const std::string& bytes);
// The same against entry k's table at parameters p (a course's).
FileCheck checkFile(int k, const TableParams& p, const std::string& path);
FileCheck checkBytes(int k, const TableParams& p, const std::string& bytes);

// How a student's program ran, as the layer that compiles and runs programs
// tells it (this library runs nothing).
struct StudentRun {
  bool ran = false;     // compiled and started: what it printed can be checked
  bool ended = false;   // and ended by itself
  std::string end;      // in a word for scripts: compile-error, timeout, crash...
  std::string outcome;  // in the report's words: "программа закончилась с кодом 0 (в песочнице)"
  bool sandboxed = false;
  std::string unsandboxedReason;  // why it ran without the sandbox
  std::string ungroupedReason;    // why no control group counted it all
  int exitCode = 0;
  int signal = 0;
  std::string compiler;
  double seconds = 0;
  bool operator==(const StudentRun&) const = default;
};

// What a program printed checked as `serieslab check K prog.c` checks it:
// nothing can be checked where it did not run (the error is the outcome); a
// run that did not end by itself fails whatever rows it printed.
FileCheck checkProgramOutput(int k, const StudentRun& run, const std::string& output);
FileCheck checkProgramOutput(int k, const TableParams& p, const StudentRun& run,
                             const std::string& output);
