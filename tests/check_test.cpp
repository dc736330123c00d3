// The check of a student's output: reading printed numbers, the rule of when
// a printed value matches, the tables under students' mistakes, reading a
// student's text, and bad input. The fixtures' verdicts and the reports are in
// check_report_test.cpp.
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

TEST(CheckNumbers, ReadsThePrintedForms) {
  struct Case {
    const char* text;
    bool ok;
    PrintedNumber::Kind kind;
    const char* digits;
    long exponent;
    int decimals;
  };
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
    if (n.kind == PrintedNumber::Kind::Finite) {
      EXPECT_EQ(n.exponent, c.exponent);
      EXPECT_EQ(n.decimals, c.decimals);
    }
  }
}

TEST(CheckNumbers, MatchIsTheReferenceRoundedToThePrintedPrecision) {
  using K = NumberStyle::Kind;
  struct Case {
    const char* student;
    NumberStyle style;
    double low, high;
    bool matches;
  };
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
      EXPECT_TRUE(v.finished);
    }
  }
}

TEST(CheckRules, MistakesChangeTheSumsTheWayStudentsDo) {
  const float x = -0.7f;  // entry 3: 1/(1+x*x), terms (-1)^n x^(2n), E = 0.01, N = 35
  const RuleValues standard = computeRuleRow(3, x, SeriesRules{});
  SeriesRules rules;
  rules.seStop = SeStop::SkipsLastTerm;
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, standard.seTerms - 1);
  rules.seStop = SeStop::OnePastSmallTerm;
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, standard.seTerms + 1);
  rules.seStop = SeStop::SignedStop;  // the first term below E in value is -0.49
  EXPECT_EQ(computeRuleRow(3, x, rules).seTerms, 2);
  rules = SeriesRules{};
  rules.snLast = 1;  // through N
  const double term35 = -std::pow(0.49, 35);
  EXPECT_NEAR(computeRuleRow(3, x, rules).sn, standard.sn + term35, 1e-7);
  rules.arithmetic = Arithmetic::Double;
  rules.snLast = 0;
  EXPECT_NEAR(computeRuleRow(3, x, rules).sn, standard.sn, 1e-6);
}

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
  SeriesRules precise = catalogue;
  precise.pi = ConstantValue::Double;
  for (int k : withPi) {
    SCOPED_TRACE(k);
    bool yMoved = false;
    for (const ValueRow& row : computeValueTable(k).rows) {
      const RuleValues a = computeRuleRow(k, row.x, catalogue);
      const RuleValues p = computeRuleRow(k, row.x, precise);
      // The same formulas: pi moves the values by parts in 1e7 at most.
      EXPECT_NEAR(p.sn, a.sn, 1e-6 * std::max(1.0, std::fabs(a.sn)));
      EXPECT_NEAR(p.y, a.y, 1e-6 * std::max(1.0, std::fabs(a.y)));
      yMoved = yMoved || p.y != a.y;
    }
    EXPECT_TRUE(yMoved);
  }
  // Entry 35 at x = 0.8: x^4*sin(pi) is -3.6e-8 with the float pi, not below
  // E = 1e-8, and SE runs on; with M_PI it is 4e-17 and SE stops there.
  EXPECT_EQ(computeRuleRow(35, 0.8f, precise).seTerms, 4);
  EXPECT_GT(computeRuleRow(35, 0.8f, catalogue).seTerms, 4);
  EXPECT_EQ(computeRuleRow(3, 0.5f, precise).se, computeRuleRow(3, 0.5f, catalogue).se);
}

TEST(CheckRules, ASumThatNeverStopsEndsAtTheCap) {
  // Entry 2 sums x^n; at x = 2 no term ever falls below E.
  const RuleValues v = computeRuleRow(2, 2.0f, SeriesRules{});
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

TEST(CheckRules, TheLongestSeOfTheCatalogueIsKLongestSe) {
  int longest = 0;
  for (int k = 0; k < kVariantCount; ++k)
    for (const ValueRow& row : entryValueTable(k).rows) longest = std::max(longest, row.seTerms);
  EXPECT_EQ(longest, kLongestSe);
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

TEST(CheckInput, DetectsTheEncoding) {
  TextEncoding encoding;
  EXPECT_NE(
      decodeStudentText(fixture("float_printf_cp1251.txt"), &encoding).find("Лабораторная работа"),
      std::string::npos);
  EXPECT_EQ(encoding, TextEncoding::Windows1251);
  EXPECT_NE(decodeStudentText(fixture("float_printf_cp866_crlf.txt"), &encoding)
                .find("Результаты вычислений"),
            std::string::npos);
  EXPECT_EQ(encoding, TextEncoding::Cp866);
  decodeStudentText(fixture("double_cout.txt"), &encoding);
  EXPECT_EQ(encoding, TextEncoding::Utf8);
}

TEST(CheckInput, FindsDataRowsInEveryLayout) {
  struct Case {
    const char* line;
    bool row;
    const char* x;
    const char* y;
    const char* se = nullptr;  // SE too, where the case is about it
  };
  const Case cases[] = {
      {"X=-0.700000  SN= 0.671141  SE= 0.668910  Y= 0.671141", true, "-0.700000", "0.671141"},
      {"x = -0.7; SN: 0.671141; SE: 0.66891; Y: 0.671141", true, "-0.7", "0.671141"},
      {"Y=0.4 SE=0.3 SN=0.2 X=0.1", true, "0.1", "0.4"},
      {"Х = 0.1  Sn = 0.2  Sе = 0.3  У = 0.4", true, "0.1", "0.4"},  // Cyrillic Х, е, У
      {"y(x) = 0.4, x = 0.1, SN = 0.2, SE = 0.3", true, "0.1", "0.4"},
      {"-0,70;0,671141;0,668910;0,671141", true, "-0,70", "0,671141"},
      {"-0.7,0.671141,0.668910,0.671141", true, "-0.7", "0.671141"},
      {"|  -0.7 |  0.671141 | 0.668910 | 0.671141 |", true, "-0.7", "0.671141"},
      {"a=-0.7 b=0.9 E=0.010000000 N=35 N0=0", false, "", ""},
      {"Лабораторная работа 3, вариант 3: y = 1/(1+x^2), 2x+1", false, "", ""},
      {"x SN SE Y", false, "", ""},
      {"i=1 -0.7 0.671141 0.668910 0.671141 n=8", true, "-0.7", "0.671141"},
      {"1e999 nan 99999999999999999999 -inf", true, "1e999", "-inf"},
      // The names students give the columns, and values that are no numbers.
      {"SumN = 0.2 x = 0.1 SumE = 0.3 Exact = 0.4", true, "0.1", "0.4"},
      {"x=0.1 S(n)=0.2 S_eps=0.3 f(x)=0.4", true, "0.1", "0.4"},
      {"X: 0.1 Taylor(n=25) = 0.2 Taylor(epsilon=0.0001) = 0.3 Exact: 0.4", true, "0.1", "0.4"},
      {"x=0.1 Sn=0.2 Se=0.3 Y=-nan(ind)", true, "0.1", "-nan(ind)"},
      {"x=0.1 Sn=0.2 Se=0.3 Y=1.#INF", true, "0.1", "1.#INF"},
      {"x=0.1 Sn=0.2 Se=0.3 Y=нельзя посчитать", true, "0.1", "нельзя посчитать"},
      // Labels of two words, in Russian, Ukrainian and English; the sums
      // labelled with the parameters' names; a label used twice.
      {"X: 0.1  Сумма N: 0.2  Сумма eps: 0.3  Точное значение: 0.4", true, "0.1", "0.4", "0.3"},
      {"x: 0.1  сума ряду з точністю E: 0.3  сума N: 0.2  y точне: 0.4", true, "0.1", "0.4", "0.3"},
      {"x = 0.1  Sum for eps = 0.3  Sum N = 0.2  Exact value = 0.4", true, "0.1", "0.4", "0.3"},
      {"x = 0.1   N: 0.2   E: 0.3   y = 0.4", true, "0.1", "0.4", "0.3"},
      {"x=0.1 SN=0.2 SN=0.3 Y=0.4", true, "0.1", "0.4", "0.3"},
      {"x=0.1 N=25 Sn=0.2 eps=0.001 Se=0.3 y=0.4", true, "0.1", "0.4", "0.3"},
      {"N = 25, E = 0.0001, x = 0.5", false, "", ""},
      {"x = 0.1  Сумма при n=35: 0.2  Сумма при eps=0.01: 0.3  y = 0.4", true, "0.1", "0.4", "0.3"},
      {"X=0.1  S(35)=0.2  S(0.01)=0.3  Func=0.4", true, "0.1", "0.4", "0.3"},
      {"x = 0.1 : 0.2 0.3 0.4", true, "0.1", "0.4", "0.3"},
      // Framed in box drawing, as DOS programs draw tables, with or without blanks.
      {"║-0.7║0.2║0.3║0.4║", true, "-0.7", "0.4", "0.3"},
      {"│ 0.1 │ 0.2 │ 0.3 │ 0.4 │", true, "0.1", "0.4", "0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<StudentRow> rows = readOwn(c.line).rows;
    ASSERT_EQ(rows.size(), c.row ? 1u : 0u);
    if (!c.row) continue;
    EXPECT_EQ(rows[0].values[kColumnX].text, c.x);
    EXPECT_EQ(rows[0].values[kColumnY].text, c.y);
    if (c.se != nullptr) {
      EXPECT_EQ(rows[0].values[kColumnSe].text, c.se);
    }
  }
}

TEST(CheckInput, AHeaderOrdersTheColumnsAndLabelsSpanLines) {
  std::vector<StudentRow> rows =
      readOwn("x  Exact  Taylor(n=25)  Taylor(epsilon=0.0001)\n0.1  0.4  0.2  0.3\n").rows;
  ASSERT_EQ(rows.size(), 1u);
  const char* const ordered[kColumnCount] = {"0.1", "0.2", "0.3", "0.4"};
  for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(rows[0].values[c].text, ordered[c]);
  rows = readOwn("X = 0.1\nSN = 0.2\nSE = 0.3\nY = 0.4\n\nX = 0.5\nSN = 0.6\nSE = 0.7\nY = 0.8\n")
             .rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].line, 6);
  EXPECT_EQ(rows[1].values[kColumnSe].text, "0.7");
  // X alone on its line, the three sums unlabelled on the next.
  rows = readOwn("При x = 0.1:\n  0.2  0.3  0.4\nПри x = 0.5:\n  0.6  0.7  0.8\n").rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].line, 3);
  EXPECT_EQ(rows[1].values[kColumnX].text, "0.5");
  EXPECT_EQ(rows[1].values[kColumnY].text, "0.8");
  // A title with a label and a text is no value of a row.
  EXPECT_TRUE(readOwn("y = cos x\n").rows.empty());
}

TEST(CheckInput, HeadersInEveryLanguageOrderTheColumnsAndExtraColumnsAreLeftAside) {
  const char* const headers[] = {
      "x          y точне     сума N      сума E      доданків",
      "x\tExact value\tSum N\tSum eps\tterms",
      "X | Точное значение | Сумма N | Сумма eps | Число членов",
      "x  Y  SN  SN  n",  // the second SN stands where SE belongs
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const std::string text = std::string(header) + "\n0.1  0.4  0.2  0.3  8\n";
    const std::vector<StudentRow> rows = readOwn(text).rows;
    ASSERT_EQ(rows.size(), 1u);
    const char* const ordered[kColumnCount] = {"0.1", "0.2", "0.3", "0.4"};
    for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(rows[0].values[c].text, ordered[c]);
  }
  // A row number under "№" first, differences of two columns last.
  for (const char* text : {"№   x     Y     Sn    Se\n1   0.1   0.4   0.2   0.3\n",
                           "x  Y  Sn  Se  Sn-Y  Se-Y\n0.1  0.4  0.2  0.3  0.01  0.02\n"}) {
    SCOPED_TRACE(text);
    const std::vector<StudentRow> rows = readOwn(text).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values[kColumnY].text, "0.4");
    EXPECT_EQ(rows[0].values[kColumnSe].text, "0.3");
  }
}

TEST(CheckInput, ATableOfThreeColumnsIsReadWithTheFourthAbsent) {
  const auto absentOf = [](const std::string& text) {
    const StudentTable table = readOwn(text);
    std::string absent;
    for (int c = 0; c < kColumnCount; ++c)
      if (table.absent[c]) absent += std::to_string(c);
    return std::to_string(table.rows.size()) + ":" + absent;
  };
  EXPECT_EQ(absentOf("0.1 0.2 0.3\n0.5 0.6 0.7\n"), "2:3");  // X, SN, SE as written
  EXPECT_EQ(absentOf("x  SN  Y\n0.1 0.2 0.4\n0.5 0.6 0.8\n"), "2:2");
  EXPECT_EQ(absentOf("X=0.1 SE=0.3 Y=0.4\nX=0.5 SE=0.7 Y=0.8\n"), "2:1");
  // The count in a label, or a whole N, is no value of the absent column.
  EXPECT_EQ(absentOf("x = 0.1  Сумма при n=10: 0.2  y = 0.4\nx = 0.5  Сумма при n=10: 0.6  "
                     "y = 0.8\n"),
            "2:2");
  EXPECT_EQ(absentOf("x=0.1 N=25 0.2 y=0.4\nx=0.5 N=25 0.6 y=0.8\n"), "2:2");
  EXPECT_EQ(absentOf("x  Sn  y  Sn-y\n0.1 0.2 0.4 0.1\n0.5 0.6 0.8 0.1\n"), "2:2");
  // Rows of four make the table, and a title of three numbers is no row.
  EXPECT_EQ(absentOf("-0.7 0.9 0.01\n0.1 0.2 0.3 0.4\n"), "1:");
  EXPECT_EQ(absentOf("Интервал: -0.7 0.9, точность 0.01\n"), "0:");
}

TEST(CheckInput, WithNoRowTheFirstLineThatLookedLikeOneSaysWhy) {
  struct Case {
    const char* text;
    const char* reason;  // a part of it
  };
  const Case cases[] = {
      {"a = -0.7, b = 0.9\nx y\n0.1 0.5\n", "в строке 3 («0.1 0.5») два числа"},
      {"Интервал: -0.7 0.9, точность 0.01\n",
       "в строке 1 («Интервал: -0.7 0.9, точнос…») три числа"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13\n", "больше 12 чисел"},
      {"Лабораторная работа\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StudentTable table = readOwn(c.text);
    EXPECT_TRUE(table.rows.empty());
    if (*c.reason == '\0') {
      EXPECT_EQ(table.noRowsReason, "");
    } else {
      EXPECT_NE(table.noRowsReason.find(c.reason), std::string::npos) << table.noRowsReason;
    }
  }
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, "x y\n0.1 0.5\n", &problem);
  EXPECT_EQ(problem, InputProblem::NoDataRow);
  EXPECT_EQ(inputProblemMessage(problem, report.noRowsReason),
            "в выводе программы нет ни одной строки таблицы: в строке 2 («0.1 0.5») два числа, а в "
            "строке таблицы их четыре: X, SN, SE и Y (таблица из трёх столбцов — это хотя бы две "
            "такие строки)");
}

TEST(CheckInput, LinesEndInLfCrLfOrALoneCr) {
  const std::vector<StudentRow> rows = readOwn("title\r1 2 3 4\r\n5 6 7 8\n\r9 10 11 12\r").rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[1].line, 3);
  EXPECT_EQ(rows[2].line, 5);
  EXPECT_EQ(rows[2].values[kColumnY].text, "12");
}

TEST(CheckInput, FiveNumbersAreReadAsTheFourThatFitTheReference) {
  const ValueTable table = computeValueTable(3);
  // A row number or a term count, whole, is left out by the reading itself.
  for (const char* line : {"1  -0.700  0.671  0.669  0.671", "-0.700  0.671  0.669  0.671  8"}) {
    const std::vector<StudentRow> rows = readOwn(line).rows;
    ASSERT_EQ(rows.size(), 1u) << line;
    EXPECT_EQ(rows[0].values[kColumnX].text, "-0.700") << line;
  }
  // A number that is not whole before the row: only the reference tells
  // which four are X, SN, SE and Y.
  const StudentReading reading = readStudentTable("0.25  -0.700  0.671  0.669  0.671", "");
  EXPECT_EQ(chooseReading(reading, nullptr).rows.at(0).values[kColumnX].text, "0.25");
  const std::vector<StudentRow> rows = chooseReading(reading, &table).rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].values[kColumnX].text, "-0.700");
  EXPECT_EQ(rows[0].values[kColumnY].text, "0.671");
  // The formula in a title is no data: "1/(1+x*x)" is cut out first.
  EXPECT_TRUE(readOwn("Вариант 3, 1/(1+x*x), 1 2", "1/(1+x*x)").rows.empty());
}

TEST(CheckInput, TheReferencePicksTheTableOfThreeAndKeepsTheRowsOutOfRhythmThatFit) {
  const ValueTable table = computeValueTable(3);
  // X, SN and Y: any of SN, SE, Y may be the column left out. The reading
  // offers each; its own choice lacks Y, the reference's lacks SE.
  std::string text;
  for (const ValueRow& row : table.rows) {
    char line[96];
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", row.x, row.sn, row.y);
    text += line;
  }
  const StudentReading reading = readStudentTable(text, "");
  ASSERT_EQ(reading.tables.size(), 3u);
  EXPECT_TRUE(chooseReading(reading, nullptr).absent[kColumnY]);
  const StudentTable chosen = chooseReading(reading, &table);
  EXPECT_TRUE(chosen.absent[kColumnSe]);
  EXPECT_EQ(chosen.rows.size(), table.rows.size());
  // A title of four numbers, whole or with a whole one among them (the
  // entry and the parameters), is no row of four beside them.
  for (const char* title : {"3 20 11 4\n", "-0.7 0.9 0.01 35\n"}) {
    const StudentReading fourTitled = readStudentTable(title + text, "");
    ASSERT_EQ(fourTitled.tables.size(), 3u) << title;
    EXPECT_EQ(chooseReading(fourTitled, &table).rows.front().line, 2) << title;
  }
  // Lines of whole numbers are a table where nothing prints decimals.
  EXPECT_EQ(readStudentTable("1 2 3 4\n5 6 7\n8 9 10\n", "").tables.front().rows.size(), 1u);
  // A title line of whole numbers above the rows is left aside, and said so.
  const StudentTable titled = chooseReading(readStudentTable("3 25 1\n" + text, ""), &table);
  ASSERT_EQ(titled.leftAside.size(), 1u);
  EXPECT_EQ(titled.leftAside[0].line, 1);
  EXPECT_EQ(titled.rows.front().line, 2);
}

TEST(CheckInput, ReadsUtf16WithAByteOrderMark) {
  const std::string utf8 = "Таблица\r\nX=-0.700000 SN=0.671141 SE=0.668910 Y=0.671141\r\n";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {  // ASCII and two-byte Cyrillic only
    const unsigned char c = utf8[i];
    const unsigned code = c < 0x80 ? c : ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
    i += c < 0x80 ? 1 : 2;
    utf16 += static_cast<char>(code & 0xFF);
    utf16 += static_cast<char>(code >> 8);
  }
  TextEncoding encoding;
  EXPECT_EQ(decodeStudentText(utf16, &encoding), utf8);
  EXPECT_EQ(encoding, TextEncoding::Utf16);
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, utf16, &problem);
  EXPECT_EQ(problem, InputProblem::None);
  EXPECT_EQ(report.rows[0].status, RowStatus::Matched);
}

TEST(CheckReport, JsonIsValidUtf8WhateverBytesReachIt) {
  const std::string json = formatCheckErrorJson(3, "не удаётся открыть \xff\xfe.txt");
  EXPECT_TRUE(isValidUtf8(json));
  EXPECT_EQ(nlohmann::json::parse(json)["status"], 2);
  // A value cut for the report is cut between characters.
  InputProblem problem;
  const CheckReport report = checkStudentOutput(
      3, "X=-0.700000 SN=0.671141 SE=0.668910 Y=" + std::string(30, 'y') + "ёёёёёёёё\n", &problem);
  EXPECT_TRUE(isValidUtf8(formatCheckJson(report)));
  EXPECT_TRUE(isValidUtf8(formatCheckReport(report, false)));
}

TEST(CheckReport, ColoursOnlyWhenAsked) {
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, fixture("mistake_rows_missing.txt"), &problem);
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
