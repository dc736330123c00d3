// The check of a student's output: reading printed numbers, the rule of when
// a printed value matches, the tables under students' mistakes, the fixtures of
// real-looking student output with their verdicts and diagnoses, and bad input.
#include "check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "evaluation.h"
#include "text.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(CHECK_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> diagnosisNames(const CheckReport& report) {
  std::vector<std::string> names;
  for (const Diagnosis& d : report.diagnoses) names.push_back(mistakeName(d.mistake));
  return names;
}

int noFit(const PrintedNumber (&)[kColumnCount], const void*) {
  return 0;
}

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

TEST(CheckRules, DoubleGridsStepFromTheTypedParameters) {
  const std::vector<double> multiplied = xGrid(3, XStepping::DoubleMultiplied);
  const std::vector<double> accumulated = xGrid(3, XStepping::DoubleAccumulated);
  ASSERT_EQ(multiplied.size(), 11u);
  ASSERT_EQ(accumulated.size(), 11u);
  EXPECT_EQ(multiplied[0], -0.7);  // -0.7 as a double program types it, not the float
  EXPECT_EQ(multiplied[5], -0.7 + 5 * ((0.9 - -0.7) / 10));
  EXPECT_EQ(xGrid(3, XStepping::Reference).size(), 11u);
  // Plain float stepping lands an ulp off the reference's x on some rows.
  const std::vector<double> reference = xGrid(0, XStepping::Reference);
  const std::vector<double> floatStepped = xGrid(0, XStepping::FloatMultiplied);
  ASSERT_EQ(floatStepped.size(), 11u);
  EXPECT_NE(reference, floatStepped);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_NEAR(floatStepped[i], reference[i], 1e-6);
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
  const std::vector<double> fromPi = xGrid(26, XStepping::PiMultiplied);
  ASSERT_EQ(fromPi.size(), 11u);
  EXPECT_EQ(fromPi[10], 10 * (2 * std::numbers::pi / 10));
  EXPECT_EQ(xGrid(26, XStepping::DoubleMultiplied)[10], 6.2831855);
  EXPECT_EQ(xGrid(3, XStepping::PiAccumulated), xGrid(3, XStepping::DoubleAccumulated));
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<StudentRow> rows = findStudentRows(c.line, "", noFit, nullptr);
    ASSERT_EQ(rows.size(), c.row ? 1u : 0u);
    if (!c.row) continue;
    EXPECT_EQ(rows[0].values[kColumnX].text, c.x);
    EXPECT_EQ(rows[0].values[kColumnY].text, c.y);
  }
}

TEST(CheckInput, AHeaderOrdersTheColumnsAndLabelsSpanLines) {
  std::vector<StudentRow> rows = findStudentRows(
      "x  Exact  Taylor(n=25)  Taylor(epsilon=0.0001)\n0.1  0.4  0.2  0.3\n", "", noFit, nullptr);
  ASSERT_EQ(rows.size(), 1u);
  const char* const ordered[kColumnCount] = {"0.1", "0.2", "0.3", "0.4"};
  for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(rows[0].values[c].text, ordered[c]);
  rows = findStudentRows(
      "X = 0.1\nSN = 0.2\nSE = 0.3\nY = 0.4\n\nX = 0.5\nSN = 0.6\nSE = 0.7\nY = 0.8\n", "", noFit,
      nullptr);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].line, 6);
  EXPECT_EQ(rows[1].values[kColumnSe].text, "0.7");
  // A title with a label and a text is no value of a row.
  EXPECT_TRUE(findStudentRows("y = cos x\n", "", noFit, nullptr).empty());
}

TEST(CheckInput, LinesEndInLfCrLfOrALoneCr) {
  const std::vector<StudentRow> rows =
      findStudentRows("title\r1 2 3 4\r\n5 6 7 8\n\r9 10 11 12\r", "", noFit, nullptr);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[1].line, 3);
  EXPECT_EQ(rows[2].line, 5);
  EXPECT_EQ(rows[2].values[kColumnY].text, "12");
}

TEST(CheckInput, FiveNumbersAreReadAsTheFourThatFitTheReference) {
  const ValueTable table = computeValueTable(3);
  const auto fit = [](const PrintedNumber(&four)[kColumnCount], const void*) {
    return four[kColumnX].text == "-0.700" ? 4 : 0;
  };
  std::vector<StudentRow> rows = findStudentRows("1  -0.700  0.671  0.669  0.671", "", fit, &table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].values[kColumnX].text, "-0.700");
  rows = findStudentRows("-0.700  0.671  0.669  0.671  8", "", fit, &table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].values[kColumnX].text, "-0.700");
  // The formula in a title is no data: "1/(1+x*x)" is cut out first.
  EXPECT_TRUE(findStudentRows("Вариант 3, 1/(1+x*x), 1 2", "1/(1+x*x)", noFit, nullptr).empty());
}

struct FixtureCase {
  const char* file;
  int entry;
  int status;
  std::vector<std::string> diagnoses;
  int matchedRows;
};

void PrintTo(const FixtureCase& c, std::ostream* out) {
  *out << c.file << " as entry " << c.entry;
}

class CheckFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(CheckFixture, GetsItsStatusAndDiagnosis) {
  const FixtureCase& c = GetParam();
  InputProblem problem;
  const CheckReport report = checkStudentOutput(c.entry, fixture(c.file), &problem);
  ASSERT_EQ(problem, InputProblem::None);
  EXPECT_EQ(exitStatus(checkStatus(report)), c.status);
  EXPECT_EQ(diagnosisNames(report), c.diagnoses);
  EXPECT_EQ(report.matchedRows, c.matchedRows);
  const std::string text = formatCheckReport(report, false);
  for (const std::string& name : c.diagnoses)
    EXPECT_NE(text.find("(" + name + ")"), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(formatCheckJson(report));
  std::vector<std::string> jsonNames;
  for (const auto& d : json["diagnoses"]) jsonNames.push_back(d["name"]);
  EXPECT_EQ(jsonNames, c.diagnoses);
  EXPECT_EQ(json["status"], c.status);
  EXPECT_EQ(json["summary"]["matchedRows"], c.matchedRows);
}

INSTANTIATE_TEST_SUITE_P(
    Students, CheckFixture,
    ::testing::Values(
        // Correct programs, in float and in double, printf and streams.
        FixtureCase{"float_printf_cp1251.txt", 3, 0, {}, 11},
        FixtureCase{"float_printf_cp866_crlf.txt", 3, 0, {}, 11},
        FixtureCase{"double_cout.txt", 3, 0, {}, 11},
        FixtureCase{"double_labels.txt", 3, 0, {}, 11},
        // Three decimals: every row matches at that precision, which proves nothing.
        FixtureCase{"double_numbered_terms.txt", 3, 1, {"too-few-digits"}, 11},
        FixtureCase{"csv_decimal_comma.txt", 3, 0, {}, 11},
        // A float program's printf("%f %f %f %f\n") output for entry 3, saved
        // with old Mac line ends: a lone CR after every line.
        FixtureCase{"float_printf_cr.txt", 3, 0, {}, 11},
        // Entry 26, sin(x) on [0, 2*M_PI], all in float, x = a + i*h, printed
        // with printf("%f ...") and with cout: the term function
        // `float term(float x, int n) { return pow(-1, n) * pow(x, 2 * n + 1) /
        // fact(2 * n + 1); }` returns float, so every term of SN (about 80 near
        // 2*pi) is rounded to float before it is added.
        FixtureCase{"float_printf_term_function.txt", 26, 0, {}, 11},
        FixtureCase{"float_cout_term_function.txt", 26, 0, {}, 11},
        // The same program in double with b = 2*M_PI, x += h printed with
        // printf("%f ...") and x = a + i*h printed with cout: its x steps from
        // 6.283185307..., not from the float bound 6.2831855.
        FixtureCase{"double_printf_two_pi.txt", 26, 0, {}, 11},
        FixtureCase{"double_cout_two_pi.txt", 26, 0, {}, 11},
        // The mistakes.
        FixtureCase{"mistake_se_skips_last_term.txt", 3, 1, {"se-skips-last-term"}, 1},
        FixtureCase{"mistake_se_one_past.txt", 3, 1, {"se-stop"}, 0},
        FixtureCase{"mistake_se_no_abs.txt", 3, 1, {"se-no-abs"}, 2},
        FixtureCase{"mistake_sn_through_n.txt", 3, 1, {"sn-range"}, 10},
        FixtureCase{"mistake_sn_from_zero.txt", 30, 1, {"sn-range"}, 0},
        FixtureCase{"mistake_step.txt", 3, 1, {"step"}, 2},
        // Entry 14 with h = (b - a)/11, x += h, printf("%f"), from a float and
        // a double program: X is printed to 6 decimals and the slope of pow(3,x)
        // moves the 6th decimal within that rounding of x.
        FixtureCase{"mistake_step_eleventh_float.txt", 14, 1, {"step"}, 2},
        FixtureCase{"mistake_step_eleventh_double.txt", 14, 1, {"step"}, 2},
        // pi and e at double precision. Made by one small double program per
        // entry, x = a + i*h, SE stopped at fabs(t) < E, pi written as M_PI and
        // e as M_E (or exp()): entry 25 printed with printf("%f %f %f %f\n")
        // (and the same program with every double made float, M_PI still in
        // cos(n * M_PI / 4)); entry 35 with cout << "x = " << x << "  SN = "...;
        // entry 53 with printf("%.10f ..."). In 25 and 35 the zero terms are
        // 1e-17 with M_PI, SE stops at another term and the student used to be
        // told se-no-abs; in 53 pi shows from the eighth decimal on.
        FixtureCase{"m_pi_double_printf_25.txt", 25, 1, {"precise-pi"}, 1},
        FixtureCase{"m_pi_float_printf_25.txt", 25, 1, {"precise-pi"}, 1},
        FixtureCase{"m_pi_double_cout_35.txt", 35, 1, {"precise-pi"}, 7},
        FixtureCase{"m_pi_double_printf_ten_decimals_53.txt", 53, 1, {"precise-pi"}, 9},
        // Where pi only enters Y (entry 7, cout, M_PI in the bounds and in Y)
        // or e is raised with pow (entry 18: pow(M_E, 2 * x) with printf,
        // exp(2 * x) with cout), the difference stays within what the double
        // table allows for x: these are correct programs.
        FixtureCase{"m_pi_double_cout_7.txt", 7, 0, {}, 11},
        FixtureCase{"m_e_double_printf_18.txt", 18, 0, {}, 11},
        FixtureCase{"exp_double_cout_18.txt", 18, 0, {}, 11},
        // The entry 53 program with M_PI whose SE loop breaks before adding the
        // term below E: the mistake explains SE, pi alone does not.
        FixtureCase{"mistake_se_skips_last_term_m_pi_53.txt", 53, 1, {"se-skips-last-term"}, 0},
        FixtureCase{"mistake_rows_missing.txt", 3, 1, {"rows-missing"}, 10},
        FixtureCase{"mistake_other_entry.txt", 3, 1, {"other-entry"}, 0},
        FixtureCase{"bad_numbers.txt", 3, 1, {"rows-missing", "bad-number", "unexplained"}, 7},
        // Student programs kept beside their output in programs/NAME/.
        FixtureCase{"programs/one_per_line_cout/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/header_exact_taylor/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/reversed_table/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/tie_54_m_pi/output.txt", 54, 0, {}, 11},
        FixtureCase{"programs/pair_wrong_e_skip_last/output.txt",
                    3,
                    1,
                    {"se-skips-last-term", "wrong-e"},
                    6},
        FixtureCase{"programs/both_sums_start_late/output.txt", 3, 1, {"sn-range", "se-range"}, 0},
        FixtureCase{"programs/ten_rows_loop/output.txt", 3, 1, {"rows-missing"}, 10},
        FixtureCase{
            "programs/float_x_double_sums_skip_last/output.txt", 3, 1, {"se-skips-last-term"}, 1},
        // M_PI and a stop test without fabs: with M_PI the term x^4 sin(pi)
        // is +1e-17, so the signed test stops where |t| < E would; only pi shows.
        FixtureCase{"programs/pair_no_abs_m_pi_35/output.txt", 35, 1, {"precise-pi"}, 7},
        FixtureCase{"programs/text_value_printf/output.txt", 3, 1, {"bad-number"}, 10},
        // In entry 53 the second term is negative: there the signed stop shows
        // beside M_PI, and both are named.
        FixtureCase{
            "programs/pair_no_abs_m_pi_53/output.txt", 53, 1, {"precise-pi", "se-no-abs"}, 0},
        // Terms from the one before, in float and in double: correct tables.
        FixtureCase{"programs/recurrence_float_16/output.txt", 16, 0, {}, 11},
        FixtureCase{"programs/recurrence_double_cout_17/output.txt", 17, 0, {}, 11},
        FixtureCase{"programs/short_e_cout_20/output.txt", 20, 1, {"short-e"}, 0},
        // Too few digits: no pass, whatever matches at their precision.
        FixtureCase{"programs/two_decimals_printf_3/output.txt", 3, 1, {"too-few-digits"}, 11},
        FixtureCase{
            "programs/setprecision_3_cout_3/output.txt", 3, 1, {"sn-range", "too-few-digits"}, 0},
        // A wrong Y does not veto the SN range that explains every SN.
        FixtureCase{
            "programs/sn_from_one_wrong_y_3/output.txt", 3, 1, {"sn-range", "unexplained"}, 0},
        // The alternating sign left out (pow in double, a recurrence in
        // float) or started wrong, pow(-1, n + 1): both sums follow it.
        FixtureCase{"programs/sign_dropped_3/output.txt", 3, 1, {"term-sign"}, 0},
        FixtureCase{"programs/sign_dropped_recurrence_4/output.txt", 4, 1, {"term-sign"}, 0},
        FixtureCase{"programs/sign_flipped_1/output.txt", 1, 1, {"term-sign"}, 0},
        // SE over a fixed count of terms: 20, 50, 100.
        FixtureCase{"programs/se_twenty_terms_float_1/output.txt", 1, 1, {"se-fixed-count"}, 1},
        FixtureCase{"programs/se_fifty_terms_3/output.txt", 3, 1, {"se-fixed-count"}, 0},
        FixtureCase{"programs/se_hundred_terms_5/output.txt", 5, 1, {"se-fixed-count"}, 1},
        // 1000 terms of a series that has long converged print as SE to a
        // small E does: the smaller E, a choice of one departure, is named.
        FixtureCase{"programs/se_thousand_terms_float_3/output.txt", 3, 1, {"wrong-e"}, 0}),
    [](const ::testing::TestParamInfo<FixtureCase>& testInfo) {
      std::string name = testInfo.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(CheckReport, DoubleMatchesAreReportedAsSuch) {
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, fixture("double_cout.txt"), &problem);
  EXPECT_EQ(report.doubleValues, 1);  // SE at x = -0.7: 0.668911 in double, 0.668910 in float
  EXPECT_EQ(report.rows[0].cells[kColumnSe].verdict, Verdict::Double);
  EXPECT_NE(formatCheckReport(report, false).find("✓d"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(formatCheckJson(report))["rows"][0]["columns"]["SE"]["verdict"],
            "double");
}

TEST(CheckReport, AWrongStepSaysWhetherTheValuesAreRightForTheStudentsX) {
  struct Case {
    const char* file;
    int entry;
    bool right;
  };
  const Case cases[] = {{"mistake_step_eleventh_float.txt", 14, true},
                        {"mistake_step_eleventh_double.txt", 14, true},
                        {"mistake_step.txt", 3, true},
                        {"mistake_step_eleventh_float.txt", 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InputProblem problem;
    const CheckReport report = checkStudentOutput(c.entry, fixture(c.file), &problem);
    ASSERT_FALSE(report.diagnoses.empty());
    EXPECT_STREQ(mistakeName(report.diagnoses[0].mistake), "step");
    EXPECT_EQ(report.diagnoses[0].message.find("посчитаны верно") != std::string::npos, c.right);
  }
}

TEST(CheckReport, SaysWhichSignAndWhichCount) {
  struct Case {
    const char* file;
    int entry;
    const char* words;
  };
  const Case cases[] = {{"programs/se_fifty_terms_3/output.txt", 3, "по 50 членам"},
                        {"programs/se_twenty_terms_float_1/output.txt", 1, "по 20 членам"},
                        {"programs/sign_flipped_1/output.txt", 1, "с обратным знаком"},
                        {"programs/sign_dropped_3/output.txt", 3, "(-1)^n у вас потерян"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InputProblem problem;
    const CheckReport report = checkStudentOutput(c.entry, fixture(c.file), &problem);
    ASSERT_EQ(report.diagnoses.size(), 1u);
    EXPECT_NE(report.diagnoses[0].message.find(c.words), std::string::npos)
        << report.diagnoses[0].message;
  }
}

TEST(CheckReport, NotesWhatIsNoMistake) {
  struct Case {
    const char* file;
    int entry;
    const char* note;
  };
  const Case cases[] = {{"programs/reversed_table/output.txt", 3, "от x = b к x = a"},
                        // x = pi: term 10000 of cos(n x)/n is E exactly.
                        {"programs/tie_54_m_pi/output.txt", 54, "Строка 6 (x = 3.141593)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InputProblem problem;
    const CheckReport report = checkStudentOutput(c.entry, fixture(c.file), &problem);
    ASSERT_FALSE(report.notes.empty());
    EXPECT_NE(report.notes[0].find(c.note), std::string::npos) << report.notes[0];
    EXPECT_NE(formatCheckReport(report, false).find(c.note), std::string::npos);
  }
}

TEST(CheckReport, ARowLoopOfTenRowsIsNamedWhereXNeverOvershootsB) {
  // Entry 0 steps from 0.1 to 3 without overshooting b in float or double:
  // the missing last row can only be a loop of ten rows.
  std::string text;
  for (const ValueRow& row : computeValueTable(0).rows)
    if (row.x < 2.9f)
      text += "X=" + std::to_string(row.x) + " SN=" + std::to_string(row.sn) +
              " SE=" + std::to_string(row.se) + " Y=" + std::to_string(row.y) + "\n";
  InputProblem problem;
  const CheckReport report = checkStudentOutput(0, text, &problem);
  ASSERT_EQ(diagnosisNames(report), std::vector<std::string>{"rows-missing"});
  EXPECT_NE(report.diagnoses[0].message.find("десять шагов вместо одиннадцати"), std::string::npos)
      << report.diagnoses[0].message;
}

TEST(CheckReport, AColumnOfWholeNumbersInAStreamTableStandsForSixDigits) {
  // cout prints 1.0 as "1": next to columns of varying decimals, "1" is
  // 1.00000 and does not match SN = 0.671141.
  const std::string text = "-0.7 1 0.66891 0.671141\n-0.54 1 0.77 0.774234\n";
  InputProblem problem;
  const CheckReport report = checkStudentOutput(3, text, &problem);
  ASSERT_EQ(problem, InputProblem::None);
  EXPECT_EQ(report.rows[0].cells[kColumnSn].verdict, Verdict::Differs);
  EXPECT_EQ(report.rows[0].cells[kColumnSn].reference, "0.671141");
}

TEST(CheckReport, TooFewDigitsSaysHowManyWerePrintedAndHowToPrintTheTable) {
  struct Case {
    const char* text;
    const char* says;  // "" where the digits are enough
  };
  const Case cases[] = {
      {"-0.7 0 0 0\n", "SN, SE и Y — 0 знаков после точки"},
      {"-0.70 0.67 0.67 0.67\n", "SN, SE и Y — 2 знака после точки"},
      {"-0.700000 0.671141 6.6891e-01 0.67\n", "SE — 5 значащих цифр; Y — 2 знака после точки"},
      // X needs no more digits than show the grid's x; pi/10 needs them.
      {"-0.70 0.671141 0.668910 0.671141\n", ""},
      // A stream's default: six significant digits, whatever the decimals.
      {"-0.7 0.671141 0.66891 0.671141\n-0.54 0.774234 0.775866 0.774234\n", ""},
      {"-0.7 0.671 0.669 0.671\n-0.54 0.774 0.776 0.774\n", "SN, SE и Y — 3 значащие цифры"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputProblem problem;
    const CheckReport report = checkStudentOutput(3, c.text, &problem);
    ASSERT_EQ(problem, InputProblem::None);
    const auto found =
        std::find_if(report.diagnoses.begin(), report.diagnoses.end(),
                     [](const Diagnosis& d) { return d.mistake == Mistake::TooFewDigits; });
    if (*c.says == '\0') {
      EXPECT_EQ(found, report.diagnoses.end());
      continue;
    }
    ASSERT_NE(found, report.diagnoses.end());
    EXPECT_NE(found->message.find(c.says), std::string::npos) << found->message;
    EXPECT_NE(found->message.find("setprecision(6)"), std::string::npos);
    EXPECT_EQ(checkStatus(report), Outcome::Differs);
  }
  // Entry 26 steps by pi/5: X printed with two decimals loses the grid.
  InputProblem problem;
  const CheckReport sine = checkStudentOutput(26, "0.00 0.000000 0.000000 0.000000\n", &problem);
  ASSERT_FALSE(sine.diagnoses.empty());
  EXPECT_NE(sine.diagnoses.back().message.find("X — 2 знака после точки"), std::string::npos)
      << sine.diagnoses.back().message;
}

TEST(CheckReport, UnexplainedValuesAreListedOnceWithTheirRowsAndTheTables) {
  InputProblem problem;
  const CheckReport report =
      checkStudentOutput(3, fixture("programs/sn_from_one_wrong_y_3/output.txt"), &problem);
  ASSERT_EQ(diagnosisNames(report), (std::vector<std::string>{"sn-range", "unexplained"}));
  const std::string& text = report.diagnoses[1].message;
  EXPECT_NE(text.find("строка таблицы 0 (x = -0.700000; в выводе — строка 1): у вас 1.960784, "
                      "в таблице 0.671141"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("и ещё в 8 строках"), std::string::npos) << text;
  // Every row that differs shows how to list its terms, as terms counts rows.
  const std::string shown = formatCheckReport(report, false);
  EXPECT_NE(shown.find("10 X=0.900000"), std::string::npos);
  EXPECT_NE(shown.find("(строка 11; члены ряда: serieslab terms 3 --row 10)"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(formatCheckJson(report))["rows"][10]["row"], 10);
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
