/*
 * Checks the path from a course's parameters to the verdict on a student's output. Typed text
 * becomes numbers, a set of changes laid over a catalogue entry gives a TableParams, and from that
 * come the arguments, the table, the terms of one row, the plot data and the file check. The last
 * tests parse whole course files and look at the messages for those that are refused. Parsers and
 * the table builder return false on failure, so their results are read after a successful call.
 */
#include "course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "check.h"
#include "evaluation.h"
#include "views.h"

namespace {

TEST(ParameterValueTest, ReadsValuesAsStudentsTypeThem) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.1", 0.1},
      {"-0.7", -0.7},
      {"0,5", 0.5},
      {".5", 0.5},
      {"1e-4", 1e-4},
      {"0.0001", 1e-4},
      {"1E-6", 1e-6},
      {"pi", std::numbers::pi},
      {"M_PI", std::numbers::pi},
      {"π", std::numbers::pi},
      {"2*pi", 2 * std::numbers::pi},
      {"2pi", 2 * std::numbers::pi},
      {"pi/5", std::numbers::pi / 5},
      {"-pi/2", -std::numbers::pi / 2},
      {" 3 * pi / 4 ", 3 * std::numbers::pi / 4},
      {"(1+pi)/2", (1 + std::numbers::pi) / 2},
      {"pi - 0.1", std::numbers::pi - 0.1},
  };
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_TRUE(parseRealValue(c.text, &v)) << c.text;
    // Allows a few units in the last place, because 3 * pi / 4 may round differently depending on
    // the order of its operations.
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  // Refusal covers values as well as syntax: 1e999 is well formed but beyond the range of a
  // double, and pi/0 has no finite value.
  for (const char* wrong : {"", "abc", "1..2", "0.1x", "pi/0", "2**pi", "(1", "1e999", "-", "e"}) {
    double v = 0;
    EXPECT_FALSE(parseRealValue(wrong, &v)) << wrong;
  }
  int n = 0;
  EXPECT_TRUE(parseWholeValue("40", &n));
  EXPECT_EQ(n, 40);
  EXPECT_TRUE(parseWholeValue("-1", &n));
  EXPECT_EQ(n, -1);
  // 3e2 equals 300 and is still refused, as whole values take no exponent; 99999999999 does not
  // fit a 32-bit int.
  for (const char* wrong : {"", "1.5", "3e2", "99999999999", "+"})
    EXPECT_FALSE(parseWholeValue(wrong, &n));
}

TEST(TableParamsTest, TheCataloguesParametersAreTheDefaultAndChangeNothing) {
  for (int k = 0; k < kVariantCount; ++k) {
    // With no field set in the changes, the entry's own values must come through unaltered.
    const TableParams p = changedParams(k, {});
    EXPECT_TRUE(sameParams(p, entryParams(k))) << k;
    EXPECT_EQ(parameterProblem(p), "") << k;
    EXPECT_EQ(changedParameters(k, p), "") << k;
    EXPECT_EQ(tableArguments(p).size(), 11u) << k;
  }
  // The row count is left out of the text while it is the usual 11; a table of 2 rows gets it
  // appended.
  EXPECT_EQ(formatParameters(entryParams(3)), "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0");
}

TEST(TableParamsTest, ACoursesTableStepsOverItsOwnIntervalAndRows) {
  ParameterChanges course;
  course.a = 0.1f;
  course.b = 1.0f;
  course.N = 20;
  course.E = 1e-4f;
  TableParams p = changedParams(3, course);
  EXPECT_EQ(formatParameters(p), "a=0.1 b=1.0 E=0.000100000 N=20 N0=0");
  // N0 is missing here because it equals the entry's value: this text lists differences, while
  // formatParameters prints the full set.
  EXPECT_EQ(changedParameters(3, p), "a=0.1 b=1.0 E=0.000100000 N=20");
  EXPECT_EQ(catalogueValuesOfChanged(3, p), "a=-0.7 b=0.9 E=0.010000000 N=35");
  std::vector<float> xs = tableArguments(p);
  ASSERT_EQ(xs.size(), 11u);
  // Eleven rows make ten steps: (1.0 - 0.1) / 10 = 0.09, so the second argument is 0.1 + 0.09 =
  // 0.19.
  EXPECT_FLOAT_EQ(xs[1], 0.19f);
  EXPECT_FLOAT_EQ(xs.back(), 1.0f);
  // Other row counts: the step is (b - a)/(rows - 1), the last row on b, and
  // a wide interval keeps its last row despite the float steps' rounding.
  for (const auto& [a, b, rows] :
       {std::tuple{0.1f, 1.0f, 21}, {0.0f, 1000.0f, 7}, {-1.0f, 1.0f, 2}}) {
    p.a = a, p.b = b, p.rows = rows;
    xs = tableArguments(p);
    ASSERT_EQ(static_cast<int>(xs.size()), rows) << b;
    // The tolerance grows with b, since float rounding does too: 0.1 at b = 1000, 0.0001 at b = 1.
    EXPECT_NEAR(xs.back(), b, 1e-4 * b) << b;
  }
  // p still holds the loop's last case, and E and N from the course, which the loop did not touch.
  EXPECT_EQ(formatParameters(p), "a=-1.0 b=1.0 E=0.000100000 N=20 N0=0 строк=2");
}

TEST(TableParamsTest, ParametersThatMakeNoTableAreRefusedInWords) {
  const TableParams good = changedParams(3, {});
  const struct {
    void (*change)(TableParams&);
    const char* says;
  } cases[] = {
      {[](TableParams& p) { p.b = p.a; }, "a должно быть меньше b"},
      {[](TableParams& p) { p.rows = 1; }, "строк в таблице может быть от 2 до 1000"},
      {[](TableParams& p) { p.rows = 100000; }, "строк в таблице может быть от 2 до 1000"},
      {[](TableParams& p) { p.N = p.N0; }, "N должно быть больше N0"},
      {[](TableParams& p) { p.N0 = -1; }, "N0 не может быть отрицательным"},
      {[](TableParams& p) { p.E = 0; }, "E должно быть положительным"},
      {[](TableParams& p) { p.E = NAN; }, "E должно быть положительным"},
      {[](TableParams& p) { p.b = INFINITY; }, "конечными"},
  };
  // Each case spoils one field of a fresh copy, so the message can come from that field alone. N
  // equal to N0 is already refused, and NaN needs its own case because comparisons with it are
  // false.
  for (const auto& c : cases) {
    TableParams p = good;
    c.change(p);
    EXPECT_NE(parameterProblem(p).find(c.says), std::string::npos) << parameterProblem(p);
    ValueTable table;
    std::string problem;
    EXPECT_FALSE(courseTable(3, p, &table, &problem));
    // The table builder must pass on the same words as the parameter check, so a caller sees one
    // message whichever it asks.
    EXPECT_EQ(problem, parameterProblem(p));
  }
}

TEST(TableParamsTest, AnIntervalWhereTheSeriesDivergesIsRefusedNotSummedForever) {
  // 1/(1+x*x) sums the geometric series of -x*x: past |x| = 1 it diverges.
  TableParams p = changedParams(3, {});
  // Eleven rows from 0.5 to 2.0 step by 0.15, so the first four arguments, up to 0.95, converge
  // and the fifth, 1.1, does not.
  p.a = 0.5f;
  p.b = 2.0f;
  ValueTable table;
  std::string problem;
  EXPECT_FALSE(courseTable(3, p, &table, &problem));
  EXPECT_NE(problem.find("ряд не сходится"), std::string::npos) << problem;
  // Inside the interval it converges at a fine E too.
  p.b = 0.9f;
  p.E = 1e-6f;
  ASSERT_TRUE(courseTable(3, p, &table, &problem)) << problem;
  EXPECT_EQ(table.rows.size(), 11u);
  // At x = 0.9 the terms shrink by a factor of 0.81, and about 66 of them bring the size below
  // 1e-6. The tolerance of 1e-5 leaves room for float rounding on top of E.
  EXPECT_NEAR(table.rows.back().se, 1 / (1 + 0.81), 1e-5);
}

TEST(TableParamsTest, ViewsAndTheCheckTakeTheCoursesParameters) {
  ParameterChanges course;
  course.a = 0.1f;
  course.b = 0.8f;
  course.N = 20;
  course.rows = 8;
  const TableParams p = changedParams(3, course);
  ValueTable table;
  std::string problem;
  ASSERT_TRUE(courseTable(3, p, &table, &problem)) << problem;
  ASSERT_EQ(table.rows.size(), 8u);
  // Eight rows over 0.1 to 0.8 step by 0.1, so row 2, counted from zero, is x = 0.3. The row must
  // be found again from that argument under the course's interval.
  const TermsReport terms = computeTerms(3, p, table.rows[2].x, false);
  EXPECT_EQ(terms.tableRow, 2);
  EXPECT_EQ(terms.snTerms, 20);
  EXPECT_EQ(static_cast<float>(terms.sn), table.rows[2].sn);
  EXPECT_EQ(computePlotData(table, 50).table.size(), 8u);

  // The course's own table passes the check at the course's parameters and
  // fails at the catalogue's.
  std::string output;
  for (const ValueRow& row : table.rows)
    output += valueRowText(row.x, row.sn, row.se, row.y) + "\n";
  const FileCheck atCourse = checkBytes(3, p, output);
  EXPECT_EQ(atCourse.status, Outcome::Match) << formatCheckReport(atCourse.report, false);
  EXPECT_EQ(atCourse.report.referenceRows, 8);
  // Without parameters the check falls back on the entry's own interval and 11 rows, which these 8
  // rows cannot match.
  EXPECT_EQ(checkBytes(3, output).status, Outcome::Differs);
}

TEST(CourseFileTest, ReadsVariantsDefaultsAndHeadingsByMeaning) {
  const std::string file =
      "Вариант;Каталог;a;b;строк;N;E\n"
      "*;;0,1;1;;20;1e-4\n"
      "1;3;;;;;\n"
      "2;26;;2*pi;;40;\n"
      "\n"
      "7;0;0.5;;21;;0.001\n";
  Course course;
  std::string error;
  ASSERT_TRUE(parseCourse(file, &course, &error)) << error;
  // The blank line and the * line, which holds the defaults, do not count as variants.
  ASSERT_EQ(course.variants.size(), 3u);
  const CourseVariant* one = findVariant(course, 1);
  ASSERT_NE(one, nullptr);
  TableParams p = variantParams(course, *one);
  EXPECT_EQ(formatParameters(p), "a=0.1 b=1.0 E=0.000100000 N=20 N0=0");
  p = variantParams(course, *findVariant(course, 2));
  EXPECT_EQ(p.b, static_cast<float>(2 * std::numbers::pi));
  EXPECT_EQ(p.N, 40);
  EXPECT_EQ(p.N0, entryParams(26).N0);
  p = variantParams(course, *findVariant(course, 7));
  // Shows the order of precedence: a, E and the row count come from the variant's line, b and N
  // from the * line, and N0, which has no column, from entry 0.
  EXPECT_EQ(formatParameters(p), "a=0.5 b=1.0 E=0.001000000 N=20 N0=1 строк=21");
  EXPECT_EQ(findVariant(course, 3), nullptr);

  // Comma-separated, English headings in another order, Windows-1251 aside.
  ASSERT_TRUE(parseCourse("entry,VARIANT,n\r\n5,12,30\r\n", &course, &error)) << error;
  // The same Course is parsed into again. Index 0 being entry 5 shows that the earlier variants
  // were replaced, not added to.
  EXPECT_EQ(course.variants[0].entry, 5);
  EXPECT_EQ(variantParams(course, course.variants[0]).N, 30);
  ASSERT_TRUE(parseCourse("\xC2\xE0\xF0\xE8\xE0\xED\xF2;entry\n4;9\n", &course, &error)) << error;
  EXPECT_EQ(course.variants[0].variant, 4);
}

TEST(CourseFileTest, ABrokenLineIsNamedWithItsField) {
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"", "файл курса пуст"},
      {"a;b\n0.1;1\n", "столбцы variant"},
      {"variant;entry\n", "нет ни одного варианта"},
      {"variant;entry;a\n1;3;abc\n", "строка 2, поле «a»: a должно быть числом"},
      {"variant;entry\n1;3\nx;4\n", "строка 3, поле «вариант»"},
      {"variant;entry\n1;56\n", "строка 2, поле «каталог»: номер в каталоге — от 0 до 55"},
      {"variant;entry\n1;3\n1;4\n", "строка 3, поле «вариант»: вариант 1 уже описан выше"},
      {"variant;entry;N\n1;3;2.5\n", "строка 2, поле «N»: N должно быть целым"},
      {"variant;entry;a;b\n1;3;1;0.5\n", "строка 2 (вариант 1): a должно быть меньше b"},
      {"variant;entry\n*;\n*;\n1;3\n", "строка 3, поле «вариант»: строка умолчаний"},
  };
  for (const auto& c : cases) {
    Course course;
    std::string error;
    EXPECT_FALSE(parseCourse(c.file, &course, &error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
