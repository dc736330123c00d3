// The figures of the whole catalogue, checked on the output of `table all
// --terms`: how many terms SE takes, values on named rows, and stated
// approximate values.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "command_line_support.h"

namespace {

// How many terms SE adds, per entry: the fewest and the most over its rows.
TEST(CatalogueFigures, SeTermRanges) {
  // Both bounds are inclusive and must be reached: {14, 4, 12} needs a row of entry 14 with
  // exactly 4 terms, another with exactly 12, and none outside that range.
  struct Case {
    int entry, fewest, most;
  };
  const Case cases[] = {
      {0, 313, 5410}, {14, 4, 12},   {15, 2, 14}, {16, 8, 11},   {17, 12, 15}, {18, 13, 20},
      {19, 10, 22},   {20, 5, 11},   {21, 3, 9},  {22, 3, 5},    {23, 3, 6},   {24, 6, 8},
      {25, 3, 11},    {33, 18, 128}, {51, 2, 4},  {55, 94, 556},
  };
  for (const Case& c : cases) {
    const auto& rows = catalogue().at(c.entry).rows;
    // Both extremes start from the first row's count, so an invented starting bound can't end up
    // in the result.
    int fewest = rows.at(0).terms, most = rows.at(0).terms;
    for (const Row& r : rows) fewest = std::min(fewest, r.terms), most = std::max(most, r.terms);
    EXPECT_EQ(fewest, c.fewest) << "entry " << c.entry;
    EXPECT_EQ(most, c.most) << "entry " << c.entry;
  }
  // The largest count on one row, family by family.
  const std::map<int, int> most = {{26, 12}, {27, 8},  {28, 12}, {29, 11}, {30, 11},
                                   {31, 4},  {32, 3},  {34, 15}, {35, 16}, {36, 27},
                                   {37, 47}, {38, 30}, {39, 51}, {40, 51}, {41, 9},
                                   {42, 5},  {4, 112}, {5, 156}, {1, 89}};
  for (auto [entry, expected] : most) {
    // Zero is below every expected figure, so an entry whose rows are empty fails here instead of
    // passing unnoticed.
    int seen = 0;
    for (const Row& r : catalogue().at(entry).rows) seen = std::max(seen, r.terms);
    EXPECT_EQ(seen, expected) << "entry " << entry;
  }
  // Every other row of the logarithmic family needs at most 70 terms.
  for (int entry : {43, 46, 47, 48, 49, 50, 53})
    for (const Row& r : catalogue().at(entry).rows) EXPECT_LE(r.terms, 70) << "entry " << entry;
}

// Term counts and values on particular rows (1-based).
TEST(CatalogueFigures, NamedRows) {
  struct Case {
    int entry, row;
    int terms;      // -1: not stated
    const char* x;  // nullptr: not stated
  };
  // These rows must agree with the ranges in SeTermRanges. Entry 0, for example, has its 5410 on
  // row 3 and its 313 on row 10, the two ends of {0, 313, 5410}.
  const Case cases[] = {
      {0, 3, 5410, "0.680000"},   {0, 10, 313, "2.710000"},   {9, 1, 2, "0.785398"},
      {9, 6, 4, "1.963495"},      {9, 11, 3163, "3.141593"},  {8, 1, 3, "0.314159"},
      {10, 6, 1, "0.050000"},     {10, 11, -1, "1.000000"},   {5, 1, 156, "-0.900000"},
      {5, 11, 156, "0.900000"},   {4, 11, 112, "0.900000"},   {1, 1, 89, "-0.900000"},
      {1, 11, 89, "0.900000"},    {19, 1, 22, "-2.300000"},   {25, 1, 3, "0.100000"},
      {26, 1, 1, "0.000000"},     {33, 3, 18, "-1.240000"},   {33, 5, 128, "-1.180000"},
      {34, 11, 15, "9.999999"},   {35, 7, 4, "0.520000"},     {35, 8, 8, "0.590000"},
      {35, 9, 8, "0.660000"},     {35, 10, 12, "0.730000"},   {35, 11, 16, "0.800000"},
      {44, 11, 1001, "1.000000"}, {45, 11, 9995, "1.000000"}, {52, 6, 10001, "-0.000000"},
      {54, 1, 3091, "1.256637"},  {54, 11, 3089, "5.026548"}, {54, 6, 10000, "3.141593"},
      {48, 6, 1, "-1.000000"},    {15, 6, 2, "-0.000000"},    {49, 11, -1, "9.100001"},
      {24, 1, 6, "0.300000"},
  };
  for (const Case& c : cases) {
    const Row& r = catalogue().at(c.entry).rows.at(c.row - 1);
    // A count of -1 skips only this check; the row's x is still compared, as for {10, 11, -1,
    // "1.000000"}.
    if (c.terms >= 0) {
      EXPECT_EQ(r.terms, c.terms) << "entry " << c.entry << " row " << c.row;
    }
    // x is compared as printed text, not as a number, so the sign of a rounded zero counts:
    // "-0.000000" on row 6 of entry 52 would not match "0.000000".
    EXPECT_EQ(r.x, c.x) << "entry " << c.entry << " row " << c.row;
  }
  for (int entry : {1, 2, 5, 11, 12, 13}) {  // x of about 3.3e-8 on the sixth row
    const Row& r = catalogue().at(entry).rows.at(5);
    EXPECT_EQ(r.terms, 2) << entry;
    // The four texts are joined so that one comparison covers the row: x prints as 0.000000, and
    // SN, SE and Y each as 1.000000.
    EXPECT_EQ(r.x + r.sn + r.se + r.y, "0.0000001.0000001.0000001.000000") << entry;
  }
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(catalogue().at(35).rows.at(row - 1).terms, 4);
  // With row 1 at 3 terms in the table above, these two loops account for all eleven rows of entry
  // 25 and give its range of 3 to 11.
  for (int row = 2; row <= 7; ++row) EXPECT_EQ(catalogue().at(25).rows.at(row - 1).terms, 7);
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(catalogue().at(25).rows.at(row - 1).terms, 11);
}

// Stated approximate values: |column - expected| <= tolerance.
TEST(CatalogueFigures, ApproximateValues) {
  enum Column { SN, SE, Y };
  struct Case {
    int entry, row;
    Column column;
    double expected, tolerance;
  };
  // Many tolerances are half a unit of the last stated digit: 3.8e-3 with 0.05e-3 accepts 0.00375
  // to 0.00385. A tolerance of 0 demands the exact value.
  const Case cases[] = {
      {9, 1, SE, 0.707, 0.001},
      {9, 1, Y, 0.565, 0.001},
      {8, 1, SE, 1.02, 0.005},
      {8, 1, Y, 0.987, 0.001},
      {1, 1, SN, 9.85, 0.005},
      {1, 1, Y, 10.0, 0.001},
      {13, 11, SN, 3.03, 0.005},
      {13, 11, Y, 3.16, 0.005},
      {7, 11, SN, 1.61, 0.005},
      {7, 11, SE, 1.61, 0.005},
      {7, 11, Y, 1.64, 0.005},
      {18, 11, Y, 99.5, 0.05},
      {19, 1, SN, 3.8e-3, 0.05e-3},
      {19, 1, Y, 5.0e-3, 0.05e-3},
      {26, 11, SN, 0.011, 0.0005},
      {44, 11, SN, 0.6982, 0.00005},
      {44, 11, Y, 0.6931, 0.00005},
      {52, 2, SE, 0.4964, 0.00005},
      {52, 2, Y, 0.5012, 0.00005},
      {52, 10, SE, 0.4964, 0.00005},
      {55, 4, SE, 0.5570, 0.00005},
      {55, 4, Y, 0.5607, 0.00005},
      {26, 1, Y, 0, 0},
      {15, 6, Y, 1, 0},
  };
  for (const Case& c : cases) {
    const Row& r = catalogue().at(c.entry).rows.at(c.row - 1);
    const std::string& text = c.column == SN ? r.sn : c.column == SE ? r.se : r.y;
    EXPECT_NEAR(value(text), c.expected, c.tolerance)
        << "entry " << c.entry << " row " << c.row << " column " << c.column;
  }
  // Differences the series leave against the exact value.
  const auto diff = [](int entry, int row, Column a, Column b) {
    const Row& r = catalogue().at(entry).rows.at(row - 1);
    const auto pick = [&](Column c) { return value(c == SN ? r.sn : c == SE ? r.se : r.y); };
    return pick(a) - pick(b);
  };
  // Without std::abs the direction is checked as well: Y must exceed SN by about 0.28, so a sum
  // that overshot by as much would fail.
  EXPECT_NEAR(diff(5, 1, Y, SN), 0.28, 0.005);
  EXPECT_NEAR(diff(18, 11, Y, SN), 9.7e-2, 0.05e-2);
  // On the row where SN falls short of Y by about 0.097, SE has to agree with Y to within 1e-5.
  EXPECT_LT(std::abs(diff(18, 11, SE, Y)), 1e-5);
  EXPECT_LT(std::abs(diff(19, 1, SE, Y)), 1e-5);
  EXPECT_NEAR(diff(22, 11, Y, SN), 1.4e-3, 0.05e-3);
  EXPECT_NEAR(diff(24, 1, SE, Y), 4.4e-4, 0.05e-4);
  EXPECT_NEAR(diff(25, 1, SE, Y), 1.2e-4, 0.05e-4);
  EXPECT_NEAR(std::abs(diff(25, 7, SE, Y)), 1.1e-3, 0.05e-3);
  EXPECT_NEAR(diff(41, 11, Y, SN), 0.041, 0.0005);
  EXPECT_NEAR(diff(41, 11, Y, SE), 0.0014, 0.00005);
  // SE stops after 4 terms on this row and misses Y by about 0.05, while the loop below holds SN
  // within 1.5e-4 of Y on every row of the same entry.
  EXPECT_NEAR(std::abs(diff(35, 7, SE, Y)), 0.05, 0.001);
  EXPECT_NEAR(std::abs(diff(39, 11, SN, Y)), 6e-4, 0.5e-4);
  EXPECT_NEAR(std::abs(diff(40, 11, SN, Y)), 1e-3, 0.05e-3);
  for (int row = 1; row <= 11; ++row) {
    EXPECT_LT(std::abs(diff(25, row, SN, Y)), 1e-4) << row;
    EXPECT_LT(std::abs(diff(35, row, SN, Y)), 1.5e-4) << row;
    EXPECT_LT(std::abs(diff(33, row, SE, Y)), 1.1e-3) << row;
    // The limit is for SN only. SE can be further off: on row 4 of entry 55 the table has 0.5570
    // against 0.5607, a gap of about 0.0037.
    for (int entry : {52, 54, 55}) EXPECT_LT(std::abs(diff(entry, row, SN, Y)), 0.0023);
  }
  // Entries 37 and 38 share their parameters, and with them the X column.
  for (int row = 1; row <= 11; ++row)
    EXPECT_EQ(catalogue().at(37).rows.at(row - 1).x, catalogue().at(38).rows.at(row - 1).x);
}

}  // namespace
