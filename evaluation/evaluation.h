// The value table of one catalogue entry: its formula, its parameters and, for
// eleven values of x over [a, b], the partial sum SN, the sum SE taken until a
// term falls below E, and the exact value Y.
#pragma once

#include <vector>

#include "catalogue.h"

struct ValueRow {
  float x;
  float sn;
  float se;
  float y;
  int seTerms;  // how many terms SE added
};

struct ValueTable {
  int entry;
  SeriesParamsRecord params;
  char text[kFunctionTextSize];
  std::vector<ValueRow> rows;
};

// Computes entry k's table (0 <= k < kVariantCount). Leaves SeriesParams and
// functionText describing entry k.
ValueTable computeValueTable(int k);

// Draws a computed table at outputRow: header, parameter line, data rows.
void drawValueTable(const ValueTable& table);

// Computes and draws entry k's table; the program's "2" command.
void printValueTable(int k);

// Writes v with as many decimals as it needs, at most cap, and a blank.
void printAdaptive(double v, int cap);

// The decimals printAdaptive uses for v.
int adaptiveDecimals(double v, int cap);
