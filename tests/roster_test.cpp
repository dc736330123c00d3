// Reading a group's roster as spreadsheets save it: separators, quotes,
// encodings, title lines, malformed and hostile lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "group.h"
#include "group_test_support.h"

namespace {

// What one record should give. The line is where the record starts, counted from 1 with titles,
// header and blank lines included; the file is the name as the roster has it, before any folder is
// put in front.
struct Expected {
  int line;
  std::string name;
  int entry;
  std::string file;
};

// A failed ASSERT leaves only this helper, before a shorter list could be indexed past its end;
// the calling test goes on with its next check.
void expectStudents(const Roster& roster, const std::vector<Expected>& expected) {
  ASSERT_EQ(roster.students.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(roster.students[i].line, expected[i].line) << i;
    EXPECT_EQ(roster.students[i].name, expected[i].name) << i;
    EXPECT_EQ(roster.students[i].entry, expected[i].entry) << i;
    EXPECT_EQ(roster.students[i].file, expected[i].file) << i;
  }
}

TEST(Roster, ReadsWhatSpreadsheetsSave) {
  struct Case {
    const char* what;
    // A std::string, since UTF-16 text holds zero bytes, at which a C string would end.
    std::string bytes;
    char separator;
    std::vector<Expected> students;
  };
  const std::vector<Case> cases = {
      {"commas, English header, LF",
       "student,entry,file\nAnn Lee,3,a.txt\nBob,55,b.txt\n",
       ',',
       {{2, "Ann Lee", 3, "a.txt"}, {3, "Bob", 55, "b.txt"}}},
      {"semicolons, Russian header in another case and order, BOM, CR LF, extra columns",
       "\xEF\xBB\xBFГруппа;ФАЙЛ;Вариант;фио\r\nИВТ-1;out 1.txt;07;Ёжиков Ян\r\n",
       ';',
       {{2, "Ёжиков Ян", 7, "out 1.txt"}}},
      {"synonyms name, variant, output; blanks around unquoted fields",
       "Name , Variant, Output\n Петров ,  12 , p.txt \n",
       ',',
       {{2, "Петров", 12, "p.txt"}}},
      {"quoted fields: separators, doubled quotes, a line end inside; blank lines skipped",
       "студент;вариант;файл\n\n\"Кузнецова; Мария \"\"Маша\"\"\";3;\"a;b.txt\"\n;;\n"
       "\"Две\nстроки\";4;c.txt\n \"Ваня\" Иванов ;5; \"d.txt\" \n",
       ';',
       {{3, "Кузнецова; Мария \"Маша\"", 3, "a;b.txt"},
        {5, "Две\nстроки", 4, "c.txt"},
        {7, "Ваня Иванов", 5, "d.txt"}}},
      {"old Mac line ends (a lone CR)",
       "Student;Entry;File\rA;1;a.txt\rB;2;b.txt",
       ';',
       {{2, "A", 1, "a.txt"}, {3, "B", 2, "b.txt"}}},
      {"UTF-16 with tabs, as Windows saves Unicode text",
       utf16("ФИО\tВариант\tФайл\r\nЮлия\t5\tю.txt\r\n"),
       '\t',
       {{2, "Юлия", 5, "ю.txt"}}},
      {"UTF-16 big endian without a byte order mark",
       utf16("ФИО;Вариант;Файл\nЮлия;5;ю.txt\n", true),
       ';',
       {{2, "Юлия", 5, "ю.txt"}}},
      {"title and blank lines above the header, a comma in the title",
       "Группа 101, лабораторная 3\n\n;;\nКафедра\nФИО;Вариант;Файл\nЯна;1;y.txt\n",
       ';',
       {{6, "Яна", 1, "y.txt"}}},
      {"Windows-1251, a fixture",
       fileBytes(kGroup + "/roster_cp1251.csv"),
       ',',
       {{2, "Ёлкина Юлия", 3, "../check/double_labels.txt"},
        {3, "Щукин Эдуард", 7, "../check/m_pi_double_cout_7.txt"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Roster roster;
    std::string error;
    ASSERT_TRUE(parseRoster(c.bytes, "", &roster, &error)) << error;
    EXPECT_EQ(roster.separator, c.separator);
    expectStudents(roster, c.students);
    for (const RosterStudent& student : roster.students) EXPECT_EQ(student.problem, "");
  }
}

// A line that cannot be used is named and kept in its place; the next line is
// read as if it were the first. A quote opens a quoted field only at the
// field's start, and one left open costs its own line alone.
TEST(Roster, KeepsMalformedLinesWithTheirReasons) {
  const std::string bytes =
      "student;entry;file\n"
      "Good;3;a.txt\n"
      "Too big;56;b.txt\n"
      "Not a number;3a;c.txt\n"
      ";3;d.txt\n"
      "No file;3\n"
      "No entry;;e.txt\n"
      "Also \"good\";0;f.txt\n"
      "\"Unclosed;3;g.txt\n"
      "Read;3;h.txt\n"
      "Standard input;3;-\n";
  Roster roster;
  std::string error;
  ASSERT_TRUE(parseRoster(bytes, "", &roster, &error)) << error;
  const struct {
    int line;
    std::string name;
    int entry;
    std::string problem;
  } expected[] = {
      {2, "Good", 3, ""},
      {3, "Too big", -1, "вариант «56» — не номер от 0 до 55"},
      {4, "Not a number", -1, "вариант «3a» — не номер от 0 до 55"},
      {5, "", 3, "не указан студент"},
      {6, "No file", 3, "не указан файл"},
      {7, "No entry", -1, ""},  // the variant is found from the output
      {8, "Also \"good\"", 0, ""},
      {9, "Unclosed;3;g.txt", -1, "кавычка, открытая в этой строке, не закрыта"},
      {10, "Read", 3, ""},
      {11, "Standard input", 3, "вместо файла «-» (стандартный ввод): в списке нужно имя файла"},
  };
  ASSERT_EQ(roster.students.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].line);
    EXPECT_EQ(roster.students[i].line, expected[i].line);
    EXPECT_EQ(roster.students[i].name, expected[i].name);
    EXPECT_EQ(roster.students[i].entry, expected[i].entry);
    EXPECT_EQ(roster.students[i].problem, expected[i].problem);
    EXPECT_EQ(roster.students[i].path.empty(), !expected[i].problem.empty());
  }
  // The stray quote on the first student's line costs that line only.
  ASSERT_TRUE(
      parseRoster("ФИО;вариант;файл\n\"Борис;3;w1.txt\nВера;4;w2.txt\n", "", &roster, &error))
      << error;
  ASSERT_EQ(roster.students.size(), 2u);
  EXPECT_NE(roster.students[0].problem, "");
  EXPECT_EQ(roster.students[1].name, "Вера");
  EXPECT_EQ(roster.students[1].problem, "");
}

// The rosters made to exhaust the memory: they are read one record at a
// time, and what stays is the students.
TEST(Roster, HostileRostersAreReadInBoundedTime) {
  const std::size_t size = 16u << 20;
  const std::string header = "name;entry;file\n";
  Roster roster;
  std::string error;
  // The student's line takes 10 bytes; with 11 subtracted the whole text is one byte short of 16
  // MiB.
  std::string blankLines = header + "A;1;a.txt\n" + std::string(size - header.size() - 11, '\n');
  ASSERT_TRUE(parseRoster(blankLines, "", &roster, &error)) << error;
  EXPECT_EQ(roster.students.size(), 1u);
  // The same length again, but after the student comes a single unended line of more than 16
  // million separators.
  std::string separators = header + "A;1;a.txt\n" + std::string(size - header.size() - 11, ';');
  ASSERT_TRUE(parseRoster(separators, "", &roster, &error)) << error;
  EXPECT_EQ(roster.students.size(), 1u);  // a line of empty fields is a blank line
}

TEST(Roster, RefusesARosterThatCannotBeUsed) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "список пуст"},
      {"Ann;3;a.txt\nBob;4;b.txt\n", "нет строки заголовка"},
      {"name;entry;group\nAnn;3;1\n", "нет строки заголовка"},
      {"\n\nname;entry;file\n\n", "нет ни одного студента"},
      {"name;entry;file\n;;\n\t\n", "нет ни одного студента"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nname;entry;file\nA;1;a.txt\n", "нет строки заголовка"},
      {[] {
         std::string many = "name;entry;file\n";
         // With <= the loop writes one student more than kMaxRosterLines.
         for (std::size_t i = 0; i <= kMaxRosterLines; ++i) many += "A;1;a.txt\n";
         return many;
       }(),
       "это не список группы"},
      {std::string("name;entry;file\nA\0;3;a.txt\n", 27), "не текст"},
  };
  for (const auto& c : cases) {
    Roster roster;
    std::string error;
    EXPECT_FALSE(parseRoster(c.bytes, "", &roster, &error)) << c.bytes;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  Roster roster;
  std::string error;
  // A file that cannot be opened is reported the same way as a bad roster: false, with the reason
  // in error.
  EXPECT_FALSE(readRoster(kGroup + "/absent.csv", &roster, &error));
  EXPECT_NE(error.find("не удаётся открыть"), std::string::npos) << error;
}

TEST(Roster, FilesAreFoundBesideTheRoster) {
  // Backslashes, as a Windows spreadsheet writes a path, name folders too.
  const std::string bytes =
      "name,entry,file\nA,1,out.txt\nB,2,/abs/out.txt\nC,3,C:\\out.txt\nD,4,sources\\petrov.cpp\n";
  Roster roster;
  std::string error;
  ASSERT_TRUE(parseRoster(bytes, "group/", &roster, &error)) << error;
  ASSERT_EQ(roster.students.size(), 4u);
  EXPECT_EQ(roster.students[0].path, "group/out.txt");
  EXPECT_EQ(roster.students[1].path, "/abs/out.txt");
  EXPECT_EQ(roster.students[2].path, "C:/out.txt");
  EXPECT_EQ(roster.students[3].path, "group/sources/petrov.cpp");
  EXPECT_EQ(roster.students[3].file, "sources\\petrov.cpp");  // the results show it as written
  ASSERT_TRUE(readRoster(kGroup + "/roster.csv", &roster, &error)) << error;
  EXPECT_EQ(roster.students[0].path, kGroup + "/../check/float_printf_cp1251.txt");
}

// What programs read comes from an input column, where there is one, under
// either name and in any place; a line ends and quotes inside it are kept.
TEST(Roster, InputColumnIsOptional) {
  // One string is expected for each student. It is empty without an input column, with a blank
  // cell, and where the record ends before the column, as B's does in the last case; unlike a
  // missing file, none of these is a problem.
  const struct {
    std::string bytes;
    std::vector<std::string> inputs;
  } cases[] = {
      {"name,entry,file\nA,3,a.c\n", {""}},
      {"Ввод;ФИО;вариант;файл\n-0.7 0.9 0.01 35;A;3;a.c\n;B;3;b.c\n", {"-0.7 0.9 0.01 35", ""}},
      {"name,entry,file,input\nA,3,a.c,\"1 2\n3\"\nB,3,b.c\n", {"1 2\n3", ""}},
  };
  for (const auto& c : cases) {
    Roster roster;
    std::string error;
    ASSERT_TRUE(parseRoster(c.bytes, "", &roster, &error)) << error;
    // The inputs are gathered first and compared as a whole, so a wrong number of students fails
    // the comparison instead of being indexed past the end.
    std::vector<std::string> inputs;
    for (const RosterStudent& s : roster.students) {
      EXPECT_EQ(s.problem, "") << c.bytes;
      inputs.push_back(s.input);
    }
    EXPECT_EQ(inputs, c.inputs) << c.bytes;
  }
}

// The fixture group: correct outputs in every encoding the check reads,
// mistakes, files that cannot be checked, and a malformed line.

}  // namespace
