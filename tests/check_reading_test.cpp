// Reading a student's text: the encoding, the data rows in every layout,
// headers and labels, tables of three columns, titles and lines that are no
// rows, and the reading the reference chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "check_test_support.h"
#include "evaluation.h"

namespace {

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

}  // namespace
