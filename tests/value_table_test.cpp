#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "test_support.h"

namespace {

class ValueTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsole();
    drawMainScreen();
  }
};

TEST_F(ValueTableTest, DrawsEntryThreeWholeInItsColours) {
  printValueTable(3);
  // The table starts in column 14, so 13 blanks stand before each of its lines.
  const std::string pad(13, ' ');
  EXPECT_EQ(screenText(10), pad + "Таблица значений функции 1/(1+x*x):");
  EXPECT_EQ(screenText(11), "");
  EXPECT_EQ(screenText(12), pad + "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0");
  EXPECT_EQ(screenText(13), "");
  const char* rows[] = {
      "X=-0.700000  SN= 0.671141  SE= 0.668910  Y= 0.671141",
      "X=-0.540000  SN= 0.774234  SE= 0.775866  Y= 0.774234",
      "X=-0.380000  SN= 0.873820  SE= 0.873440  Y= 0.873820",
      "X=-0.220000  SN= 0.953834  SE= 0.953943  Y= 0.953834",
      "X=-0.060000  SN= 0.996413  SE= 0.996400  Y= 0.996413",
      "X= 0.100000  SN= 0.990099  SE= 0.990100  Y= 0.990099",
      "X= 0.260000  SN= 0.936680  SE= 0.936970  Y= 0.936680",
      "X= 0.420000  SN= 0.850051  SE= 0.849228  Y= 0.850051",
      "X= 0.580000  SN= 0.748279  SE= 0.747195  Y= 0.748279",
      "X= 0.740000  SN= 0.646162  SE= 0.649023  Y= 0.646162",
      "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486",
  };
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(screenText(14 + i), pad + rows[i]);
    // A row is 52 characters wide and fills columns 14 to 65. ASSERT ends the test at the first
    // wrong cell instead of reporting each one.
    for (int column = 14; column < 14 + 52; ++column) ASSERT_EQ(cellAttr(column, 14 + i), 31);
  }
  EXPECT_EQ(screenText(25), "");
  // The eleven rows take screen rows 14 to 24, which leaves output at the one after them.
  EXPECT_EQ(outputRow, 25);
  EXPECT_EQ(console.cursorType, kCursorHidden);

  // Header: heading in 29, formula in 30, colon in 23.
  EXPECT_EQ(cellAttr(14, 10), 29);
  // The heading with its trailing blank is 25 characters, columns 14 to 38. The formula's 9
  // characters follow in 39 to 47, and the colon lands in 48.
  EXPECT_EQ(cellAttr(39, 10), 30);
  EXPECT_EQ(cellAttr(48, 10), 23);
  // Parameters: labels in 30, "=" in 23, values in 26.
  const int expected[] = {30, 23, 26, 26, 26, 26, 26, 30, 23, 26};
  // These ten cells spell "a=-0.7 b=0"; the blank after 0.7 has the colour of the values.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cellAttr(14 + i, 12), expected[i]) << i;
}

// A table drawn on a screen of its own (as the command line draws one) lands
// there, from the row it is given, and leaves the console as it was.
TEST_F(ValueTableTest, DrawsOnTheScreenItIsGiven) {
  const Screen before = console;
  Screen own;
  own.reset();
  int row = 3;
  drawValueTable(own, &row, computeValueTable(3));
  EXPECT_TRUE(console.sameAs(before));
  EXPECT_EQ(console.revision, before.revision);
  EXPECT_EQ(row, 18);
  EXPECT_EQ(own.rowBytes(3, 14).substr(25, 10), "1/(1+x*x):");
  EXPECT_EQ(own.rowBytes(7, 14).substr(0, 12), "X=-0.700000 ");
  EXPECT_EQ(own.cells[6][13].attr, 31);
  EXPECT_EQ(own.cursorType, kCursorHidden);
}

TEST_F(ValueTableTest, EntryZeroStepsOverItsInterval) {
  printValueTable(0);
  EXPECT_EQ(screenText(10, 14), "Таблица значений функции x/2:");
  EXPECT_EQ(screenText(12, 14), "a=0.1 b=3.0 E=0.000001000 N=1500 N0=1");
  EXPECT_EQ(screenText(14, 14).substr(0, 11), "X= 0.100000");
  // Ten steps cover the interval, so one step is (3.0 - 0.1) / 10 = 0.29 and the second x is 0.39.
  EXPECT_EQ(screenText(15, 14).substr(0, 11), "X= 0.390000");
  EXPECT_EQ(screenText(24, 14).substr(0, 11), "X= 3.000000");
}

// Where single-precision stepping leaves the decimal grid.
TEST(ValueTableRows, XIsAccumulatedInSinglePrecision) {
  struct Case {
    int entry;
    int row;  // 1-based
    const char* x;
  };
  const Case cases[] = {
      {1, 6, "3.2782555e-08"},   {3, 11, "0.89999998"},  {15, 6, "-1.1920929e-08"},
      {44, 11, "1.0000001"},     {45, 11, "0.99999994"}, {47, 11, "0.89999986"},
      {48, 6, "-1.0000002"},     {49, 11, "9.1000013"},  {50, 11, "0.89999986"},
      {52, 6, "-1.1920929e-08"}, {54, 6, "3.1415925"},   {10, 11, "1"},
  };
  for (const Case& c : cases) {
    const ValueTable table = computeValueTable(c.entry);
    ASSERT_EQ(table.rows.size(), 11u) << "entry " << c.entry;
    char x[32];
    // Eight significant digits show what the screen's six decimals hide: 0.89999986 would appear
    // there as 0.900000.
    std::snprintf(x, sizeof x, "%.8g", table.rows[c.row - 1].x);
    EXPECT_STREQ(x, c.x) << "entry " << c.entry << " row " << c.row;
  }
}

// The table that the command line, the page and the checks on several
// threads compute reads and writes no global: the current entry stays
// current, and which entry that is makes no difference to the table.
TEST(ValueTableRows, TheTableFromTheDefinitionLeavesTheGlobalsAlone) {
  // Makes entry 3 current, so that any entry computed in the loop which left its own parameters or
  // formula behind would be noticed.
  variantTable[3](Init, 0, 0);
  const SeriesParamsRecord before = SeriesParams;
  for (int k = 0; k < kVariantCount; ++k) {
    const ValueTable table = entryValueTable(k);
    EXPECT_EQ(std::memcmp(&SeriesParams, &before, sizeof before), 0) << "entry " << k;
    EXPECT_STREQ(functionText, "1/(1+x*x)") << "entry " << k;
    EXPECT_STREQ(table.text, catalogueEntry(k).text);
    EXPECT_EQ(table.rows.size(), 11u) << "entry " << k;
  }
  const ValueTable whileThree = entryValueTable(0);
  variantTable[55](Init, 0, 0);
  const ValueTable whileFiftyFive = entryValueTable(0);
  // The sizes must agree first, or memcmp could read past the end of the shorter table.
  ASSERT_EQ(whileThree.rows.size(), whileFiftyFive.rows.size());
  EXPECT_EQ(std::memcmp(whileThree.rows.data(), whileFiftyFive.rows.data(),
                        whileThree.rows.size() * sizeof(ValueRow)),
            0);
}

// The screen's table makes its entry the current one, as the screen expects.
TEST(ValueTableRows, TheScreensTableLeavesItsEntryCurrent) {
  // Another entry is made current first, so finding entry 12 in the globals afterwards can only be
  // the work of computeValueTable.
  variantTable[55](Init, 0, 0);
  const ValueTable table = computeValueTable(12);
  EXPECT_STREQ(functionText, "1/sqrt(1-x*x)");
  EXPECT_EQ(SeriesParams.N, table.params.N);
  EXPECT_STREQ(table.text, "1/sqrt(1-x*x)");
}

// The parameter line's numbers: as many decimals as the value needs, at most cap.
TEST(AdaptiveText, UsesAsManyDecimalsAsTheValueNeeds) {
  struct Case {
    double v;
    int cap;
    const char* text;
  };
  const Case cases[] = {
      {3.0, 5, "3.0"},
      {0.1f, 5, "0.1"},
      {0, 5, "0"},
      {0.001f, 9, "0.001000000"},
      {static_cast<float>(0.2L * 3.1415927f), 5, "0.62832"},
      {-0.9f, 5, "-0.9"},
      {0.25, 20, "0.25"},
      {1.0f / 3, 15, "0.33333334326744079590"},  // more than ten decimals
  };
  for (const Case& c : cases) EXPECT_EQ(adaptiveText(c.v, c.cap), c.text) << c.v;
}

// The screen's printAdaptive writes that text and a blank at the cursor, in
// the attribute set, and leaves the cursor after the blank.
TEST(PrintAdaptive, WritesTheValueAndABlankAtTheCursor) {
  resetConsole();
  gotoXY(5, 3);
  setTextAttr(0x1e);
  printAdaptive(static_cast<float>(0.2L * 3.1415927f), 5);
  EXPECT_EQ(console.rowBytes(3).substr(4, 8), "0.62832 ");
  for (int column = 5; column <= 12; ++column) EXPECT_EQ(console.cells[2][column - 1].attr, 0x1e);
  EXPECT_EQ(console.cursorX, 13);
  EXPECT_EQ(console.cursorY, 3);
}

// The stop rules of the one summation on 1, 0.5, 0.25, ... (term n = 2^-n)
// with E = 0.25, which term 2 meets exactly and term 3 passes.
TEST(SumSeries, EachStopRuleEndsAtItsOwnTerm) {
  const auto half = [](int n) { return std::ldexp(1.0L, -n); };
  struct Case {
    SumStop stop;
    int terms;
    double value;
  };
  const Case cases[] = {
      {SumStop::BelowE, 4, 1.875},             // 0.125 < E, added
      {SumStop::BelowEBeforeAdding, 3, 1.75},  // 0.125 < E, not added
      {SumStop::AtOrBelowE, 3, 1.75},          // 0.25 <= E
      {SumStop::OnePastBelowE, 5, 1.9375},     // one term past 0.125
      {SumStop::SignedBelowE, 4, 1.875},       // all terms positive: as BelowE
  };
  for (const Case& c : cases) {
    SumRule rule;
    rule.stop = c.stop;
    rule.e = 0.25;
    const SeriesSum sum = sumSeries(half, rule);
    EXPECT_EQ(sum.terms, c.terms) << static_cast<int>(c.stop);
    EXPECT_EQ(sum.value, c.value) << static_cast<int>(c.stop);
    EXPECT_TRUE(sum.complete);
  }
  // Without the absolute value, a negative term ends the sum at once.
  SumRule signedStop;
  signedStop.stop = SumStop::SignedBelowE;
  signedStop.e = 0.25;
  EXPECT_EQ(sumSeries([](int n) { return n == 1 ? -3.0L : 1.0L; }, signedStop).terms, 2);
}

TEST(SumSeries, CountCapObserverAndNaNEndIt) {
  const auto one = [](int) { return 1.0L; };
  SumRule count;
  count.first = 5;
  count.count = 7;
  int seen = 0, firstIndex = -1;
  const SeriesSum seven = sumSeries(one, count, [&](int n, long double, long double) {
    if (firstIndex < 0) firstIndex = n;
    return ++seen > 0;
  });
  EXPECT_EQ(seven.value, 7);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(firstIndex, 5);
  EXPECT_TRUE(seven.complete);
  count.cap = 3;  // the cap ends it before its count
  EXPECT_FALSE(sumSeries(one, count).complete);
  // The observer ends it, incomplete, after the term it was shown.
  const SeriesSum stopped =
      sumSeries(one, count, [](int n, long double, long double) { return n < 6; });
  EXPECT_EQ(stopped.terms, 2);
  EXPECT_FALSE(stopped.complete);
  // A sum to E that turns NaN ends there; one that never meets E, at the cap.
  SumRule toE;
  toE.stop = SumStop::BelowE;
  toE.e = 0.5;
  toE.cap = 50;
  const SeriesSum nan = sumSeries([](int n) { return n == 3 ? NAN : 1.0L; }, toE);
  EXPECT_EQ(nan.terms, 4);
  EXPECT_FALSE(nan.complete);
  EXPECT_EQ(sumSeries(one, toE).terms, 50);
}

TEST(SumSeries, PrecisionsRoundTermsAndSumsTheirOwnWay) {
  // Ten times 0.1: each precision comes to its own well-known sum.
  const auto tenth = [](int) { return 0.1L; };
  SumRule rule;
  rule.count = 10;
  rule.term = TermPrecision::Double;
  rule.sum = SumPrecision::Double;
  EXPECT_EQ(static_cast<double>(sumSeries(tenth, rule).value), 0.9999999999999999);
  rule.term = TermPrecision::Float;  // 0.1f, ten of them exact in a double sum
  EXPECT_EQ(static_cast<double>(sumSeries(tenth, rule).value), 10 * static_cast<double>(0.1f));
  rule.sum = SumPrecision::Float;  // rounded to float after every addition
  const float inFloat = static_cast<float>(sumSeries(tenth, rule).value);
  EXPECT_EQ(inFloat, 1.0000001f);
  EXPECT_NE(static_cast<double>(inFloat), 10 * static_cast<double>(0.1f));
}

// The table's two rules, without an observer, take a loop compiled for them
// (a float sum, no choice read per term): it must come to what the general
// loop does, value for value and term for term, with every ending it has.
TEST(SumSeries, TheTablesRulesSumAsTheGeneralLoopDoes) {
  SeriesParamsRecord p{};
  p.N0 = 1;
  p.N = 400;
  p.E = 1e-5f;
  const SumRule se = tableSeRule(p, kSeriesTermCap);
  SumRule capped = tableSeRule(p, 300);  // 1/n^2 falls below E at n = 317
  SumRule noTerms = tableSnRule(p);
  noTerms.count = -2;
  struct Case {
    const char* name;
    SumRule rule;
    long double (*term)(int);
  };
  const auto inverseSquare = [](int n) { return 1.0L / (static_cast<long double>(n) * n); };
  const Case cases[] = {
      {"SN of 1/n^2", tableSnRule(p), inverseSquare},
      {"SN of 1/n", tableSnRule(p), [](int n) { return 1.0L / n; }},
      // 1, then just over half an ulp of the float sum: each term's bits past
      // float's round the sum up, as float terms would not.
      {"SN rounded up by extended bits", tableSnRule(p),
       [](int n) { return n == 1 ? 1.0L : std::ldexp(1 + std::ldexp(1.0L, -30), -24); }},
      {"SN of no terms", noTerms, inverseSquare},
      {"SE of 1/n^2", se, inverseSquare},
      {"SE of -1/3^n", se, [](int n) { return -std::pow(3.0L, -n); }},
      {"SE capped", capped, inverseSquare},
      {"SE gone NaN", se, [](int n) { return n < 5    ? 1.0L / 3
                                             : n == 5 ? INFINITY
                                                      : -INFINITY; }},
  };
  // The same number, a NaN as the same as another NaN.
  const auto same = [](long double u, long double v) {
    return u == v || (std::isnan(u) && std::isnan(v));
  };
  for (const Case& c : cases) {
    const SeriesSum compiled = sumSeries(c.term, c.rule);
    const SeriesSum general =
        summation::sumUnder<summation::ChosenWhenRun>(c.term, c.rule, NoObserver{});
    EXPECT_TRUE(same(compiled.value, general.value)) << c.name;
    EXPECT_EQ(compiled.terms, general.terms) << c.name;
    EXPECT_EQ(compiled.complete, general.complete) << c.name;
  }
}

}  // namespace
