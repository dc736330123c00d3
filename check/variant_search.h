// Which variant a table is, found from the table itself: the entry whose
// exact function the Y column is, the interval and the number of rows the X
// column shows, and the N and E that SN and SE are summed with.
//
// The search takes plain numbers, the columns as read, and costs one exact
// value per entry and row, then for each entry that fits one walk over the
// terms of each row (at most kTwiceLongestSe terms): a few milliseconds.
#pragma once

#include <string>
#include <vector>

#include "evaluation.h"

// A printed value as the search reads it.
struct ReadValue {
  double value = 0;     // NaN for nan, inf, text or an absent column
  double halfUnit = 0;  // half a unit in the last printed place
  bool present = false;
};

// The columns of a student's table as read, one value per row, rows in order.
struct ReadColumns {
  std::vector<ReadValue> x, sn, se, y;
};

// What the search takes a table to be.
struct VariantCandidate {
  int entry = 0;
  int variant = -1;  // the course's number, where a course's variants were searched
  TableParams params;
  std::string aText, bText;      // a and b as found: "0.1", "pi/5"
  std::vector<int> fittingN;     // every tried N that gives SN in every row, smallest first
  std::vector<double> fittingE;  // every tried E that gives SE in every row, largest first
  bool nFound = false;           // params.N is one of fittingN, not a best guess
  bool eFound = false;           // params.E is one of fittingE
  // Where neither is found: the rows the chosen N and E explain, of those
  // that print SN and SE.
  int nRows = 0, snRows = 0, eRows = 0, seRows = 0;
};

struct VariantSearch {
  // One candidate where the table was told; several where it cannot be told
  // between them; none where the problem says why.
  std::vector<VariantCandidate> candidates;
  std::string problem;
};

// The N and E tried: N from 3 to kMaxSearchedN (and the entry's own), E the
// usual 0.1 .. 1e-9 (and the entry's own).
inline constexpr int kMaxSearchedN = 50;

// Among the catalogue's 56 entries.
VariantSearch searchCatalogue(const ReadColumns& table);

// Among a course's variants, each with its entry and parameters: those whose
// X grid and Y the table shows (N and E are the course's).
struct CourseVariantChoice {
  int variant;
  int entry;
  TableParams params;
};
VariantSearch searchCourse(const ReadColumns& table,
                           const std::vector<CourseVariantChoice>& course);

// The columns of a student's output (its bytes, as check reads them); false
// with *problem where no row can be read.
bool readColumns(const std::string& bytes, ReadColumns* table, std::string* problem);

// What was found, in words: "похоже на вариант 24 каталога: a=0.1 b=1 N=20
// E=0.0001", with a sentence for each of N and E that the output cannot tell
// apart, or that no value tried explains.
std::string describeCandidate(const VariantCandidate& found);
