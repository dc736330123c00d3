// The check's verdicts and diagnoses on fixtures of real-looking student
// output (most with the program that printed them beside), and the report's
// texts: double matches, steps, signs and counts, notes, digits, unexplained
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "check.h"
#include "check_test_support.h"
#include "evaluation.h"
#include "text.h"

namespace {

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
        // Labels and headers as students write them: two words ("Сумма N:",
        // "Точное значение:"), the parameters' names for the sums ("N:",
        // "E:"), SE labelled SN again, a Ukrainian or English header that
        // puts Y before the sums, a row number, a term count and |SE - Y|.
        FixtureCase{"programs/labels_summa_n_ru/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/labels_n_and_e/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/label_used_twice/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/header_ukrainian_terms/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/english_header_sum_words/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/extra_columns_n_difference/output.txt", 3, 0, {}, 11},
        // Lines that are no rows though they hold four numbers: the program's
        // parameters printed bare above the table, a line of prose; and a
        // header in Russian in Latin letters with a term count before Y.
        FixtureCase{"programs/title_parameters_bare_3/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/prose_title_translit_header_3/output.txt", 3, 0, {}, 11},
        // Work in progress, no Y yet: checked on X, SN and SE, and incomplete.
        FixtureCase{"programs/without_y_column/output.txt", 3, 1, {"missing-column"}, 11},
        // The same above a title of whole numbers ("3 35 11 6"), a line of
        // four where the table's lines have three: a title, not the table.
        FixtureCase{"programs/title_whole_numbers_three_columns_3/output.txt",
                    3,
                    1,
                    {"missing-column"},
                    11},
        FixtureCase{"programs/tie_54_m_pi/output.txt", 54, 0, {}, 11},
        // Bounds typed as the parameter line prints them (0.10472, 3.14159):
        // a grid of its own, and right.
        FixtureCase{"programs/typed_bounds_27/output.txt", 27, 0, {}, 11},
        FixtureCase{"programs/pair_wrong_e_skip_last/output.txt",
                    3,
                    1,
                    {"se-skips-last-term", "wrong-e"},
                    6},
        FixtureCase{"programs/both_sums_start_late/output.txt", 3, 1, {"sn-range", "se-range"}, 0},
        FixtureCase{"programs/ten_rows_loop/output.txt", 3, 1, {"rows-missing"}, 10},
        // A wrong step with X printed to two decimals (printf) or one (cout):
        // the rows between the grid's points cannot be checked at their X,
        // and name no formula; the rows at a and b show SN's range.
        FixtureCase{"programs/coarse_x_wrong_step_3/output.txt", 3, 1, {"step"}, 2},
        FixtureCase{
            "programs/coarse_x_step_sn_range_cout_3/output.txt", 3, 1, {"step", "sn-range"}, 0},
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
        // Two and three mistakes at once, each named: the formula's choices
        // (an int factorial, the sign, a short pi or e) with the sums' rules,
        // sums never reset with a range, a range two terms long, the sums'
        // three rules together; C and C++, float and double, printf and cout.
        FixtureCase{"programs/combo_int_factorial_sn_range_26/output.txt",
                    26,
                    1,
                    {"int-factorial", "sn-range"},
                    3},
        FixtureCase{"programs/combo_negated_wrong_stop_3/output.txt",
                    3,
                    1,
                    {"term-sign", "se-skips-last-term"},
                    0},
        FixtureCase{
            "programs/combo_sign_short_e_22/output.txt", 22, 1, {"short-e", "term-sign"}, 0},
        FixtureCase{"programs/combo_not_reset_short_pi_9/output.txt",
                    9,
                    1,
                    {"sums-not-reset", "short-pi"},
                    0},
        FixtureCase{"programs/combo_double_not_reset_range_16/output.txt",
                    16,
                    1,
                    {"sums-not-reset", "sn-range"},
                    0},
        FixtureCase{"programs/combo_sn_two_extra_terms_1/output.txt", 1, 1, {"sn-range"}, 7},
        FixtureCase{
            "programs/combo_range_wrong_e_exp_17/output.txt", 17, 1, {"sn-range", "wrong-e"}, 0},
        FixtureCase{"programs/combo_three_range_e_skip_1/output.txt",
                    1,
                    1,
                    {"sn-range", "se-skips-last-term", "wrong-e"},
                    0},
        FixtureCase{"programs/combo_three_se_late_no_abs_sn_short_1/output.txt",
                    1,
                    1,
                    {"sn-range", "se-range", "se-no-abs"},
                    0},
        // SE alone wrong three ways: its first index, E and where it stops.
        FixtureCase{"programs/se_three_rules_float_1/output.txt",
                    1,
                    1,
                    {"se-range", "se-skips-last-term", "wrong-e"},
                    0},
        // Right, with float in places the search must allow for: twelve
        // decimals of a float program, a float x inside double sums.
        FixtureCase{"programs/float_twelve_decimals_3/output.txt", 3, 0, {}, 11},
        FixtureCase{"programs/float_x_in_double_sum_1/output.txt", 1, 0, {}, 11},
        // SE over a fixed count of terms: 20, 50, 100.
        FixtureCase{"programs/se_twenty_terms_float_1/output.txt", 1, 1, {"se-fixed-count"}, 1},
        FixtureCase{"programs/se_fifty_terms_3/output.txt", 3, 1, {"se-fixed-count"}, 0},
        FixtureCase{"programs/se_hundred_terms_5/output.txt", 5, 1, {"se-fixed-count"}, 1},
        // 1000 terms of a series that has long converged print as SE to a
        // small E does: the smaller E, a choice of one departure, is named.
        FixtureCase{"programs/se_thousand_terms_float_3/output.txt", 3, 1, {"wrong-e"}, 0},
        // abs(t) in C, the modulus of an int: SE stops at the first term below 1.
        FixtureCase{"programs/abs_for_fabs_recurrence_16/output.txt",
                    16,
                    1,
                    {"se-skips-last-term", "se-int-abs"},
                    0},
        // The factorial in an int: 13! overflows it.
        FixtureCase{
            "programs/int_factorial_26/output.txt", 26, 1, {"rows-missing", "int-factorial"}, 3},
        // Sums set to 0 once, before the loop over x: each row adds to the last.
        FixtureCase{"programs/sums_not_reset_float_3/output.txt", 3, 1, {"sums-not-reset"}, 1},
        FixtureCase{"programs/sums_not_reset_cout_16/output.txt", 16, 1, {"sums-not-reset"}, 1}),
    [](const ::testing::TestParamInfo<FixtureCase>& testInfo) {
      std::string name = testInfo.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Off the grid with X printed coarsely, a value is neither right nor wrong:
// the report marks it "?" and says why, the JSON calls it "uncheckable".
TEST(CheckReport, CoarseXOffTheGridIsUncheckable) {
  InputProblem problem;
  const CheckReport report =
      checkStudentOutput(3, fixture("programs/coarse_x_wrong_step_3/output.txt"), &problem);
  int uncheckable = 0;
  for (const RowCheck& row : report.rows)
    for (int c = kColumnSn; c < kColumnCount; ++c)
      uncheckable += row.cells[c].verdict == Verdict::Uncheckable;
  EXPECT_EQ(uncheckable, 18);  // the six rows between a and b
  const std::string text = formatCheckReport(report, false);
  EXPECT_NE(text.find("SN ?0.818167"), std::string::npos);
  EXPECT_NE(text.find("нельзя проверить при этом X: X напечатан слишком грубо"), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(formatCheckJson(report));
  EXPECT_EQ(json["rows"][2]["columns"]["SE"]["verdict"], "uncheckable");
}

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
  // Entry 26 steps by pi/5: its own table with X printed with two decimals
  // lines up row by row and passes; with none, x = 0.63 and 1.26 both print
  // as 1, and X is too coarse to tell the rows apart.
  std::string twoDecimals, noDecimals;
  for (const ValueRow& row : entryValueTable(26).rows) {
    char line[128];
    std::snprintf(line, sizeof line, " %.6f %.6f %.6f\n", row.sn, row.se, row.y);
    char x[32];
    std::snprintf(x, sizeof x, "%.2f", row.x);
    twoDecimals += x + std::string(line);
    std::snprintf(x, sizeof x, "%.0f", row.x);
    noDecimals += x + std::string(line);
  }
  InputProblem problem;
  const CheckReport fine = checkStudentOutput(26, twoDecimals, &problem);
  EXPECT_EQ(checkStatus(fine), Outcome::Match) << formatCheckReport(fine, false);
  const CheckReport coarse = checkStudentOutput(26, noDecimals, &problem);
  ASSERT_FALSE(coarse.diagnoses.empty());
  EXPECT_NE(coarse.diagnoses.back().message.find("X — 0 знаков после точки"), std::string::npos)
      << coarse.diagnoses.back().message;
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
  EXPECT_NE(shown.find("(строка 11 вывода)\n   члены ряда: serieslab terms 3 --row 10\n"),
            std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(formatCheckJson(report))["rows"][10]["row"], 10);
}
}  // namespace
