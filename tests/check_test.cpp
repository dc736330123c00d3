// The check of a student's output: reading printed numbers, the rule of when
// a printed value matches, the tables under students' mistakes, and bad
// input. Reading a student's text is in check_reading_test.cpp, the fixtures'
// verdicts and the reports in check_report_test.cpp.
#include "check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "check_test_support.h"
#include "evaluation.h"
#include "series_rules.h"
#include "text.h"

namespace {

// Parsing keeps the number as text digits times a power of ten, with no leading or trailing zeros
// and no sign among the digits. "0.500000" becomes digits "5" with exponent -1, and "6.71141e-01"
// becomes 671141 with exponent -6. What the rounding needs to know, how many decimals were
// printed, is kept apart from the value.
TEST(CheckNumbers, ReadsThePrintedForms) {
  struct Case {
    const char* text;
    bool ok;
    PrintedNumber::Kind kind;
    const char* digits;
    long exponent;
    // Counts the digits written after the point or comma, zeros included and before any power of
    // ten is applied: 6 for "0.500000", 5 for "6.71141e-01", 0 for "1e-05".
    int decimals;
  };
  // Twenty nines exceed a 64-bit integer, so the digits have to stay a string. An exponent too
  // long for a long is expected to come back as 1000000 rather than to overflow. In the rows with
  // ok set to false, the fields after it are fillers that the loop does not compare.
  const Case cases[] = {
      {"-0.671141", true, PrintedNumber::Kind::Finite, "671141", -6, 6},
      {"0,67", true, PrintedNumber::Kind::Finite, "67", -2, 2},
      {"6.71141e-01", true, PrintedNumber::Kind::Finite, "671141", -6, 5},
      {"1e-05", true, PrintedNumber::Kind::Finite, "1", -5, 0},
      {"0.500000", true, PrintedNumber::Kind::Finite, "5", -1, 6},
      {"99999999999999999999", true, PrintedNumber::Kind::Finite, "99999999999999999999", 0, 0},
      {"1e999", true, PrintedNumber::Kind::Finite, "1", 999, 0},
      {"1e99999999999999999999", true, PrintedNumber::Kind::Finite, "1", 1000000, 0},
      {"-nan", true, PrintedNumber::Kind::NotANumber, "", 0, 0},
      {"inf", true, PrintedNumber::Kind::Infinite, "", 0, 0},
      {"1e", false, PrintedNumber::Kind::Finite, "", 0, 0},
      {"x", false, PrintedNumber::Kind::Finite, "", 0, 0},
      {"1.2.3", false, PrintedNumber::Kind::Finite, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrintedNumber n;
    ASSERT_EQ(parsePrintedNumber(c.text, &n), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(n.kind, c.kind);
    EXPECT_EQ(n.digits, c.digits);
    // NaN and infinity carry no digits to scale, so exponent and decimals are compared just for
    // finite numbers.
    if (n.kind == PrintedNumber::Kind::Finite) {
      EXPECT_EQ(n.exponent, c.exponent);
      EXPECT_EQ(n.decimals, c.decimals);
    }
  }
}

// The style is given beside the number because the text alone does not fix its precision: "0.67"
// matches 0.671141 as a fixed number of two decimals but not as six significant digits.
// printsWithin therefore judges by the style it is handed.
TEST(CheckNumbers, MatchIsTheReferenceRoundedToThePrintedPrecision) {
  using K = NumberStyle::Kind;
  struct Case {
    const char* student;
    NumberStyle style;
    // Equal bounds stand for one reference value, while different bounds form a band. Here
    // 0.6689104 prints as 0.668910 and 0.6689106 as 0.668911, so "0.668911" is accepted and
    // "0.668912" is not.
    double low, high;
    bool matches;
  };
  // The last large values rule out a comparison through double: 99999999999999999999 would round
  // to 1e20 and match it wrongly, and 1e999 would turn into infinity. NaN matches a NaN reference
  // but not 0.5, and an infinity must also agree in sign.
  const Case cases[] = {
      {"0.67", {K::Fixed, 2}, 0.671141, 0.671141, true},
      {"0.68", {K::Fixed, 2}, 0.671141, 0.671141, false},
      {"6.71141e-01", {K::Exponent, 5}, 0.671141, 0.671141, true},
      {"6.7114e-01", {K::Exponent, 4}, 0.671141, 0.671141, true},
      // A stream's "0.67" stands for 0.670000: six significant digits.
      {"0.67", {K::Significant, 6}, 0.671141, 0.671141, false},
      {"0.67", {K::Significant, 6}, 0.67, 0.67, true},
      {"1e-05", {K::Significant, 6}, 1e-5, 1e-5, true},
      {"-0,54", {K::Fixed, 2}, -0.54f, -0.54f, true},
      // printf rounds the exact binary value: 0.125 is a tie, 0.1255f is not.
      {"0.12", {K::Fixed, 2}, 0.125, 0.125, true},
      {"0.13", {K::Fixed, 2}, 0.125, 0.125, false},
      // Within a band: any value in [low, high] that prints so.
      {"0.668911", {K::Fixed, 6}, 0.6689104, 0.6689106, true},
      {"0.668912", {K::Fixed, 6}, 0.6689104, 0.6689106, false},
      {"1e999", {K::Exponent, 0}, 1e308, 1e308, false},
      {"100000000000000000000", {K::Fixed, 0}, 1e20, 1e20, true},
      {"99999999999999999999", {K::Fixed, 0}, 1e20, 1e20, false},
      {"nan", {K::Fixed, 6}, NAN, NAN, true},
      {"nan", {K::Fixed, 6}, 0.5, 0.5, false},
      {"-inf", {K::Fixed, 6}, -INFINITY, -INFINITY, true},
      {"inf", {K::Fixed, 6}, -INFINITY, -INFINITY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.student);
    PrintedNumber n;
    ASSERT_TRUE(parsePrintedNumber(c.student, &n));
    EXPECT_EQ(printsWithin(n, c.style, c.low, c.high), c.matches);
  }
}

// This ties the rule evaluator to the reference table: with default rules both must give the same
// sums and term counts. The comparisons have no tolerance, and a NaN would fail them, since NaN is
// unequal to itself. The tests of single mistakes change one rule from this baseline, so they mean
// little if this one fails.
TEST(CheckRules, StandardFloatRulesAreTheReferenceTableForEveryEntry) {
  for (int k = 0; k < kVariantCount; ++k) {
    SCOPED_TRACE(k);
    const ValueTable table = computeValueTable(k);
    for (const ValueRow& row : table.rows) {
      const RuleValues v = computeRuleRow(k, row.x, SeriesRules{});
      EXPECT_EQ(v.sn, row.sn);
      EXPECT_EQ(v.se, row.se);
      EXPECT_EQ(v.y, row.y);
      EXPECT_EQ(v.seTerms, row.seTerms);
      // True means that SE ended by its own stop test and not at the term cap.
      EXPECT_TRUE(v.finished);
    }
  }
}

// The terms have size 0.49^n. 0.49^6 is about 0.0138 and 0.49^7 about 0.0068, so the first term
// below 0.01 is n = 7. The standard rule still adds it, which makes 8 terms, counted from n = 0.
// Leaving it out gives 7 and going one further gives 9.
TEST(CheckRules, MistakesChangeTheSumsTheWayStudentsDo) {
  const float x = -0.7f;  // entry 3: 1/(1+x*x), terms (-1)^n x^(2n), E = 0.01, N = 35
  const RuleValues standard = computeRuleRow(3, x, SeriesRules{});
  SeriesRules rules;
  rules.seStop = SeStop::SkipsLastTerm;
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, standard.seTerms - 1);
  rules.seStop = SeStop::OnePastSmallTerm;
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, standard.seTerms + 1);
  rules.seStop = SeStop::SignedStop;  // the first term below E in value is -0.49
  // The signed test passes over 1, which is not below 0.01, and stops after adding -0.49, hence
  // two terms.
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, 2);
  // Starts again from the defaults, so that the last stop rule does not carry over into the checks
  // of SN.
  rules = SeriesRules{};
  rules.snLast = 1;  // through N
  // Term 35 is (-1)^35 * x^70. The odd power gives the minus, and x^2 = 0.49 lets the base be
  // positive.
  const double term35 = -std::pow(0.49, 35);
  EXPECT_NEAR(computeRuleRow(3, x, rules).sn, standard.sn + term35, 1e-7);
  rules.arithmetic = Arithmetic::Double;
  // Puts the range of SN back, so that the arithmetic is the one thing that differs from the
  // standard sum. The tolerance leaves room for float rounding.
  rules.snLast = 0;
  EXPECT_NEAR(computeRuleRow(3, x, rules).sn, standard.sn, 1e-6);
}

// The two lists pin which entries count as using pi and which as using e; entry 25 is in both. A
// catalogue change that brings either constant into another formula has to update them here.
TEST(CheckRules, PrecisePiChangesOnlyPiInTheEntriesWhoseFormulasUseIt) {
  std::vector<int> withPi;
  for (int k = 0; k < kVariantCount; ++k)
    if (usesPi(k)) withPi.push_back(k);
  EXPECT_EQ(withPi, (std::vector<int>{7, 8, 9, 25, 35, 53}));
  std::vector<int> withE;
  for (int k = 0; k < kVariantCount; ++k)
    if (usesE(k)) withE.push_back(k);
  EXPECT_EQ(withE, (std::vector<int>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
  SeriesRules catalogue{Arithmetic::Double};
  // Both rule sets sum in double, so a difference between them can come from pi alone and not from
  // rounding to float.
  SeriesRules precise = catalogue;
  precise.pi = ConstantValue::Double;
  for (int k : withPi) {
    SCOPED_TRACE(k);
    // Y has to move on at least one row of each entry, not on every row, because a change of pi
    // may vanish in the rounding of a particular value.
    bool yMoved = false;
    for (const ValueRow& row : computeValueTable(k).rows) {
      const RuleValues a = computeRuleRow(k, row.x, catalogue);
      const RuleValues p = computeRuleRow(k, row.x, precise);
      // The same formulas: pi moves the values by parts in 1e7 at most.
      EXPECT_NEAR(p.sn, a.sn, 1e-6 * std::max(1.0, std::fabs(a.sn)));
      // The tolerance is 1e-6 absolute for values up to 1 in size and relative above that: a Y of
      // 1000 may move by 0.001.
      EXPECT_NEAR(p.y, a.y, 1e-6 * std::max(1.0, std::fabs(a.y)));
      yMoved = yMoved || p.y != a.y;
    }
    EXPECT_TRUE(yMoved);
  }
  // Entry 35 at x = 0.8: x^4*sin(pi) is -3.6e-8 with the float pi, not below
  // E = 1e-8, and SE runs on; with M_PI it is 4e-17 and SE stops there.
  EXPECT_EQ(computeRuleRow(35, 0.8f, precise).seTerms, 4);
  EXPECT_GT(computeRuleRow(35, 0.8f, catalogue).seTerms, 4);
  // Entry 3 has no pi in its formula, so the choice of constant must leave its SE exactly the
  // same.
  EXPECT_EQ(computeRuleRow(3, 0.5f, precise).se, computeRuleRow(3, 0.5f, catalogue).se);
}

TEST(CheckRules, ASumThatNeverStopsEndsAtTheCap) {
  // Entry 2 sums x^n; at x = 2 no term ever falls below E.
  const RuleValues v = computeRuleRow(2, 2.0f, SeriesRules{});
  // An unfinished sum is marked three ways: finished is false, se is NaN, and seTerms holds the
  // cap. Since the cap looks like an ordinary count, seTerms alone does not tell whether the
  // series stopped by itself.
  EXPECT_FALSE(v.finished);
  EXPECT_TRUE(std::isnan(v.se));
  EXPECT_EQ(v.seTerms, kMaxRuleTerms);
}

// What every grid of x must do, whatever its arithmetic: hold the table's
// rows, start at a and end at b as its program has them (typed, at their
// double value where they are multiples of pi, as the parameter line prints
// them, or as floats), and, accumulated, drift from the multiplied grid by
// rounding alone.
TEST(CheckRules, GridsRunFromAToBAsTheirProgramHasThem) {
  const double pi = std::numbers::pi;
  const TableParams three = entryParams(3), twentySeven = entryParams(27);
  TableParams course = three;  // a course's table of 21 rows
  course.rows = 21;
  struct Case {
    const char* name;
    TableParams params;
    XStepping multiplied, accumulated;
    double a, b;       // as the program has them
    double tolerance;  // how near b the multiplied grid ends
  };
  const Case cases[] = {
      {"3 typed", three, XStepping::DoubleMultiplied, XStepping::DoubleAccumulated, -0.7, 0.9,
       1e-15},
      // No bound is a multiple of pi: the pi grids are the typed ones.
      {"3 pi", three, XStepping::PiMultiplied, XStepping::PiAccumulated, -0.7, 0.9, 1e-15},
      {"3 float", three, XStepping::FloatMultiplied, XStepping::FloatAccumulated, -0.7f, 0.9f,
       1e-7},
      {"3 printed", three, XStepping::PrintedMultiplied, XStepping::PrintedAccumulated, -0.7, 0.9,
       1e-15},
      {"3 in 21 rows", course, XStepping::DoubleMultiplied, XStepping::DoubleAccumulated, -0.7, 0.9,
       1e-15},
      // pi/30 to pi: at the double pi, as M_PI gives it, not the float's.
      {"27 pi", twentySeven, XStepping::PiMultiplied, XStepping::PiAccumulated, pi / 30, pi, 1e-15},
      {"27 typed", twentySeven, XStepping::DoubleMultiplied, XStepping::DoubleAccumulated,
       0.10471976, 3.1415927, 1e-15},
      {"27 printed", twentySeven, XStepping::PrintedMultiplied, XStepping::PrintedAccumulated,
       0.10472, 3.14159, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> multiplied = xGrid(c.params, c.multiplied);
    const std::vector<double> accumulated = xGrid(c.params, c.accumulated);
    const std::size_t rows = static_cast<std::size_t>(c.params.rows);
    ASSERT_EQ(multiplied.size(), rows);
    ASSERT_EQ(accumulated.size(), rows);
    EXPECT_EQ(multiplied.front(), c.a);
    EXPECT_EQ(accumulated.front(), c.a);
    EXPECT_NEAR(multiplied.back(), c.b, c.tolerance);
    EXPECT_NEAR(accumulated.back(), c.b, 10 * c.tolerance);
  }
  // Adding h rounds at every step, where a + i*h rounds once.
  EXPECT_NE(xGrid(3, XStepping::DoubleMultiplied), xGrid(3, XStepping::DoubleAccumulated));
  EXPECT_NE(xGrid(3, XStepping::FloatMultiplied), xGrid(3, XStepping::FloatAccumulated));
  // The double pi lies past the float's 3.1415927 by far more than rounding.
  EXPECT_GT(std::fabs(xGrid(27, XStepping::PiMultiplied).back() - 3.1415927), 1e-8);
  // The reference's own x are the catalogue's floats, from a to b.
  const std::vector<double> reference = xGrid(3, XStepping::Reference);
  ASSERT_EQ(reference.size(), 11u);
  EXPECT_EQ(reference.front(), static_cast<double>(-0.7f));
  EXPECT_NEAR(reference.back(), 0.9, 1e-6);
  // Plain float stepping lands an ulp off the reference's x on some rows.
  const std::vector<double> floatStepped = xGrid(0, XStepping::FloatMultiplied);
  EXPECT_NE(xGrid(0, XStepping::Reference), floatStepped);
  for (std::size_t i = 0; i < 11; ++i)
    EXPECT_NEAR(floatStepped[i], xGrid(0, XStepping::Reference)[i], 1e-6);
}

// typedValue recovers the double that a student's program gets from the written constant. Widening
// 0.7f directly gives about 0.69999999, but the shortest decimal that reads back as the same float
// is 0.7, and that text is what becomes the double. The comparison is exact.
TEST(CheckRules, TypedValuesAreTheShortestDecimalsOfTheFloats) {
  const struct {
    float v;
    double typed;
  } cases[] = {
      {-0.7f, -0.7},
      {0.9f, 0.9},
      {1e-6f, 1e-6},
      {0.0f, 0.0},
      {static_cast<float>(2 * 3.14159265358979), 6.2831855},
      // A large float reads back from all its integer digits, which are no
      // longer than its exponent form: not from 3408979e4.
      {34089789440.0f, 34089789440.0},
      {1.5e30f, 1.5e30},
  };
  for (const auto& c : cases) EXPECT_EQ(typedValue(c.v), c.typed) << c.v;
}

// Recomputes the constant from the whole catalogue. A changed E, bound or formula that makes some
// SE longer fails here until kLongestSe follows.
TEST(CheckRules, TheLongestSeOfTheCatalogueIsKLongestSe) {
  int longest = 0;
  for (int k = 0; k < kVariantCount; ++k)
    for (const ValueRow& row : entryValueTable(k).rows) longest = std::max(longest, row.seTerms);
  EXPECT_EQ(longest, kLongestSe);
  // The cap must lie above the longest regular sum, or a correct SE would be cut off and taken for
  // one that never stops.
  EXPECT_GT(kMaxRuleTerms, kLongestSe);
}

TEST(CheckRules, BoundsThatAreMultiplesOfPiAreSteppedFromTheirDoubleValue) {
  std::vector<int> withPi;
  for (int k = 0; k < kVariantCount; ++k) {
    double a, b;
    if (piMultiple(catalogueEntry(k).a, &a) || piMultiple(catalogueEntry(k).b, &b))
      withPi.push_back(k);
  }
  EXPECT_EQ(withPi, (std::vector<int>{7, 8, 9, 26, 27, 28, 31, 54}));
  double b = 0;
  ASSERT_TRUE(piMultiple(catalogueEntry(26).b, &b));
  EXPECT_EQ(b, 2 * std::numbers::pi);
  EXPECT_NEAR(xGrid(26, XStepping::PiMultiplied).back(), 2 * std::numbers::pi, 1e-15);
  EXPECT_EQ(xGrid(26, XStepping::DoubleMultiplied).back(), 6.2831855);
}

TEST(CheckReport, JsonIsValidUtf8WhateverBytesReachIt) {
  // The bytes FF and FE occur nowhere in valid UTF-8, so copying the message unchanged would make
  // the JSON invalid. Status 2 marks input that could not be checked, apart from 0 and 1 for
  // finished checks.
  const std::string json = formatCheckErrorJson(3, "не удаётся открыть \xff\xfe.txt");
  EXPECT_TRUE(isValidUtf8(json));
  EXPECT_EQ(nlohmann::json::parse(json)["status"], 2);
  // A value cut for the report is cut between characters.
  InputProblem problem;
  // After thirty one-byte letters come letters of two bytes each, so a cut counted in bytes could
  // fall inside one of them.
  const CheckReport report = checkStudentOutput(
      3, "X=-0.700000 SN=0.671141 SE=0.668910 Y=" + std::string(30, 'y') + "ёёёёёёёё\n", &problem);
  EXPECT_TRUE(isValidUtf8(formatCheckJson(report)));
  EXPECT_TRUE(isValidUtf8(formatCheckReport(report, false)));
}

TEST(CheckReport, ColoursOnlyWhenAsked) {
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, fixture("mistake_rows_missing.txt"), &problem);
  // ESC followed by "[" opens a terminal colour sequence. The plain text and the JSON must not
  // contain even a lone ESC.
  EXPECT_NE(formatCheckReport(report, true).find("\033["), std::string::npos);
  EXPECT_EQ(formatCheckReport(report, false).find("\033"), std::string::npos);
  EXPECT_EQ(formatCheckJson(report).find("\033"), std::string::npos);
}

TEST(CheckBadInput, IsAnsweredWithoutACrash) {
  InputProblem problem;
  checkStudentOutput(3, "", &problem);
  EXPECT_EQ(problem, InputProblem::Empty);
  checkStudentOutput(3, fixture("binary_nul.bin"), &problem);
  EXPECT_EQ(problem, InputProblem::NotText);
  checkStudentOutput(3, fixture("no_data_row.txt"), &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);
  checkStudentOutput(3, std::string(1000000, 'x') + "\n", &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);
  checkStudentOutput(3, std::string(1000000, '7') + " 1 2\n", &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);
  std::string manyNumbers;
  for (int i = 0; i < 250000; ++i) manyNumbers += "0.5 ";
  checkStudentOutput(3, manyNumbers, &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);  // no table row holds that many numbers
  // Long lines of words and of "nan(", and rows of three past the cap, read in
  // bounded time and memory.
  std::string words;
  for (int i = 0; i < 500000; ++i) words += "S ";
  checkStudentOutput(3, words, &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);
  std::string nans;
  for (int i = 0; i < 250000; ++i) nans += "nan(";
  checkStudentOutput(3, nans, &problem);
  std::string threes;
  for (int i = 0; i < 100000; ++i) threes += "1 2 3\n";
  const StudentTable table = readOwn(threes);
  EXPECT_EQ(table.rows.size(), static_cast<std::size_t>(kMaxStudentRows));
  EXPECT_TRUE(table.cut);
}

// The row has all four labelled values, so the input itself is acceptable and the long number is
// judged like any other: 0.666... differs from 0.671141. It must cost a verdict on one cell, not
// the whole check.
TEST(CheckBadInput, AMillionDigitNumberIsJustAWrongValue) {
  InputProblem problem;
  const std::string huge = "0." + std::string(1000000, '6');
  const CheckReport report =
      checkStudentOutput(3, "X=-0.700000 SN=" + huge + " SE=0.668910 Y=0.671141\n", &problem);
  ASSERT_EQ(problem, InputProblem::None);
  EXPECT_EQ(report.rows[0].cells[kColumnSn].verdict, Verdict::Differs);
  EXPECT_LT(formatCheckReport(report, false).size(), 4000u);  // the number is cut in the report
  EXPECT_LT(formatCheckJson(report).size(), 8000u);
}

}  // namespace
