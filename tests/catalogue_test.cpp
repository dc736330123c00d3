#include "catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(Catalogue, FactorialsFollowTheirRecursion) {
  EXPECT_EQ(factorial(0), 1);
  EXPECT_EQ(factorial(5), 120);
  EXPECT_EQ(doubleFactorial(-1), 1);
  EXPECT_EQ(doubleFactorial(0), 1);
  EXPECT_EQ(doubleFactorial(7), 105);
  EXPECT_EQ(doubleFactorial(8), 384);
}

TEST(Catalogue, IntegerFactorialsWrapAsACProgramsIntDoes) {
  const FormulaChoices inInt{kPi, kE, true};
  EXPECT_EQ(factorial(12, inInt), 479001600.0L);
  EXPECT_EQ(factorial(13, inInt), 1932053504.0L);  // 13! mod 2^32
  EXPECT_EQ(factorial(17, inInt), -288522240.0L);
  EXPECT_EQ(factorial(34, inInt), 0.0L);
  EXPECT_EQ(factorial(5000, inInt), 0.0L);
  EXPECT_EQ(doubleFactorial(19, inInt), 654729075.0L);
  EXPECT_EQ(doubleFactorial(21, inInt), 864408687.0L);
  EXPECT_EQ(factorial(13), 6227020800.0L);  // the catalogue's own, whatever was asked before
}

TEST(Catalogue, FormulasTakeTheirChoicesAsData) {
  // Entry 16 (pow(e,x)) uses e and n!: each choice moves what it should.
  const EntryDefinition& entry = catalogueEntry(16);
  const FormulaChoices shortE{kPi, 2.71L, false};
  EXPECT_NE(entry.exactWith(1.5L, shortE), entry.exact(1.5L));
  EXPECT_EQ(entry.termWith(1.5L, 14, shortE), entry.term(1.5L, 14));
  const FormulaChoices inInt{kPi, kE, true};
  EXPECT_EQ(entry.termWith(1.5L, 12, inInt), entry.term(1.5L, 12));
  EXPECT_NE(entry.termWith(1.5L, 13, inInt), entry.term(1.5L, 13));
}

TEST(Catalogue, UnknownModesReturnMinusOneAndChangeNothing) {
  variantTable[3](Init, 0, 0);
  const SeriesParamsRecord before = SeriesParams;
  for (int k = 0; k < kVariantCount; ++k) {
    for (int mode : {3, -1}) {
      EXPECT_EQ(variantTable[k](mode, 0.5f, 1), -1) << "entry " << k << " mode " << mode;
    }
  }
  EXPECT_EQ(std::memcmp(&before, &SeriesParams, sizeof before), 0);
  EXPECT_STREQ(functionText, "1/(1+x*x)");
}

// A shorter text after a longer one leaves nothing of the longer behind it.
TEST(Catalogue, InitReplacesALongerTextWhole) {
  variantTable[12](Init, 0, 0);
  EXPECT_STREQ(functionText, "1/sqrt(1-x*x)");
  variantTable[3](Init, 0, 0);
  EXPECT_STREQ(functionText, "1/(1+x*x)");
}

// Init loads entry k's own definition, whichever entry was current before:
// the table of functions and the table of definitions number the entries alike.
TEST(Catalogue, InitLoadsTheEntrysDefinition) {
  for (int k = 0; k < kVariantCount; ++k) {
    variantTable[kVariantCount - 1 - k](Init, 0, 0);
    variantTable[k](Init, 0, 0);
    const EntryDefinition& definition = catalogueEntry(k);
    EXPECT_EQ(SeriesParams.a, definition.a) << "entry " << k;
    EXPECT_EQ(SeriesParams.b, definition.b) << "entry " << k;
    EXPECT_EQ(SeriesParams.E, definition.E) << "entry " << k;
    EXPECT_EQ(SeriesParams.N, definition.N) << "entry " << k;
    EXPECT_EQ(SeriesParams.N0, definition.N0) << "entry " << k;
    EXPECT_STREQ(functionText, definition.text) << "entry " << k;
    const float x = (definition.a + definition.b) / 2;  // inside the entry's interval
    EXPECT_EQ(variantTable[k](Exact, x, 0), definition.exact(x)) << "entry " << k;
    EXPECT_EQ(variantTable[k](Term, x, 3), definition.term(x, 3)) << "entry " << k;
  }
}

// Bounds computed from the single-precision pi, as the table stores them.
TEST(Catalogue, ComputedBoundsAreRoundedToSinglePrecision) {
  struct Case {
    int entry;
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {7, "0.62831855", "3.1415927"},  {8, "0.31415927", "3.1415927"},
      {9, "0.78539819", "3.1415927"},  {26, "0", "6.2831855"},
      {27, "0.10471976", "3.1415927"}, {31, "0.19634955", "0.78539819"},
      {54, "1.2566371", "5.0265484"},
  };
  for (const Case& c : cases) {
    variantTable[c.entry](Init, 0, 0);
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%.8g", SeriesParams.a);
    std::snprintf(b, sizeof b, "%.8g", SeriesParams.b);
    EXPECT_STREQ(a, c.a) << "entry " << c.entry;
    EXPECT_STREQ(b, c.b) << "entry " << c.entry;
  }
}

// Terms that the single-precision pi keeps away from zero, and alternating
// signs that must stay exactly one far out in the series.
TEST(Catalogue, TermsKeepTheTracesOfSinglePrecisionPi) {
  struct Case {
    int entry;
    float x;
    int n;
    double expected;
    double tolerance;
  };
  const Case cases[] = {
      {25, 1.0f, 2, -4.37e-8 / 2, 0.02e-8},  // cos(2*kPi/4) / 2!
      {25, 1.0f, 6, 1.31e-7 / 720, 0.02e-7 / 720},
      {35, 1.0f, 4, -8.74e-8, 0.01e-8},  // sin(kPi)
      {35, 1.0f, 8, 1.75e-7, 0.01e-7},   // sin(2*kPi)
      {0, 1.0f, 4001, std::sin(4001.0) / 4001, 1e-15},
      {0, 1.0f, 4000, -std::sin(4000.0) / 4000, 1e-15},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(variantTable[c.entry](Term, c.x, c.n)), c.expected, c.tolerance)
        << "entry " << c.entry << " n " << c.n;
  }
}

// Exact and Term read only their arguments: whichever entry was initialised
// last does not matter.
TEST(Catalogue, ExactAndTermDoNotDependOnTheCurrentEntry) {
  variantTable[0](Init, 0, 0);
  const long double exact = variantTable[19](Exact, -2.3f, 0);
  const long double term = variantTable[19](Term, -2.3f, 5);
  variantTable[55](Init, 0, 0);
  EXPECT_EQ(variantTable[19](Exact, -2.3f, 0), exact);
  EXPECT_EQ(variantTable[19](Term, -2.3f, 5), term);
  EXPECT_NEAR(static_cast<double>(term), -34.5, 0.1);  // the largest summand of entry 19
}
