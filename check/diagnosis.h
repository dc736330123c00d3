// Diagnosis: from the judged rows to the mistakes that explain them and the
// cells each explains, the verdicts left as judged. Private to check/
// (diagnosis_search.cpp, diagnosis_table.cpp, diagnosis_messages.cpp).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "checking.h"

// Names the mistakes that explain what differs (diagnosis_search.cpp).
void diagnose(Context& ctx, const std::vector<StudentRow>& rows, const std::vector<Judged>& judged,
              int ownScore, CheckReport* report);

// What is said of the table as a whole (diagnosis_table.cpp): rows missing
// or off the step, numbers that are no numbers, ties with E that are no
// mistake, columns printed with too few digits.
void diagnoseRows(Context& ctx, const std::vector<Judged>& judged, std::vector<Diagnosis>* out);
void diagnoseBadNumbers(const std::vector<Judged>& judged, std::vector<Diagnosis>* out);
void noteTies(Context& ctx, const std::vector<Judged>& judged, CheckReport* report);
void diagnoseDigits(const Context& ctx, const std::vector<StudentRow>& rows,
                    std::vector<Diagnosis>* out);

// What is said about them (diagnosis_messages.cpp). The departures of `r`
// from the correct program for parameters p (SE over r.seCount terms, or any
// count up to countHigh); the rest one diagnosis each.
void nameDepartures(const TableParams& p, const SeriesRules& r, bool seDiffers, int countHigh,
                    std::vector<Diagnosis>* out);
// A value no rule explains: its table row (-1 off the grid), the student's
// line, X and the value as printed, and the table's value printed so.
struct UnexplainedValue {
  int row;
  int line;
  std::string x, student, reference;
};
struct UnexplainedColumn {
  int column;
  std::vector<UnexplainedValue> values;
};
// One diagnosis for every column with values no rule explains.
Diagnosis unexplainedDiagnosis(const std::vector<UnexplainedColumn>& columns);
// How a report names a row: "строка 4 (x = 0.1, строка 7 файла)".
std::string rowName(int row, int line, const std::string& x);
// The columns printed with fewer digits than the table's, each with how.
Diagnosis tooFewDigitsDiagnosis(const std::vector<std::pair<int, NumberStyle>>& columns);
// A table of three columns: which one it lacks, what that column is.
Diagnosis missingColumnDiagnosis(const bool (&absent)[kColumnCount]);
// SN, SE or both summed on over the rows, not set to 0 for each x.
Diagnosis sumsNotResetDiagnosis(bool sn, bool se);
// Finds sums that run on over the rows (each row's value the table's plus the
// rows before it), names them and returns the columns they explain, in
// which the search looks no further; the verdicts stay as judged.
struct RunningSums {
  bool columns[kColumnCount] = {};
};
RunningSums diagnoseRunningSums(Context& ctx, const std::vector<Judged>& judged,
                                std::vector<Diagnosis>* out);
// Whether the output is the table of another entry (at the catalogue's
// parameters), which it then names: `ownScore` the values its own explains.
bool diagnoseOtherEntry(Context& ctx, const std::vector<StudentRow>& rows, int ownScore,
                        std::vector<Diagnosis>* diagnoses);
Diagnosis otherEntryDiagnosis(int entry, const char* text, int ownEntry, const char* ownText);
// `list`: the printed texts that are no numbers, with their lines.
Diagnosis badNumberDiagnosis(const std::string& list);
// `tableRows` the reference's rows: the catalogue's eleven, or a course's.
Diagnosis stepDiagnosis(double studentStep, double step, int rows, bool valuesRightAtOwnX,
                        int tableRows = kCatalogueRows);
// Rows of the grid missing (onlyLast: just x = b, which a loop stepping past b
// loses when lastOvershoots) and rows on the step past the table.
Diagnosis rowsMissingDiagnosis(const std::vector<double>& missing, const std::vector<double>& extra,
                               bool onlyLast, bool lastOvershoots, double b,
                               int tableRows = kCatalogueRows);
// A double program's SE that stops at another term at a tie with E: no mistake.
std::string tieNote(int line, const std::string& x, int terms, int referenceTerms);
