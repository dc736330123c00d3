// The check of a whole group: reading the roster as spreadsheets save it,
// checking every file as the single check does on any number of threads, the
// summary, and the CSV and JSON written from the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "check.h"
#include "cli_internal.h"

namespace {

const std::string kGroup = GROUP_FIXTURES;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// UTF-16 little endian with a byte order mark, as Windows saves "Unicode
// text", or big endian without one; the characters here are all in the basic
// plane.
std::string utf16(const std::string& utf8, bool bigEndianWithoutMark = false) {
  std::string out = bigEndianWithoutMark ? "" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) code = c & (extra == 2 ? 0x0F : 0x1F);
    for (++i; extra > 0; --extra, ++i) code = (code << 6) | (utf8[i] & 0x3F);
    const char low = static_cast<char>(code & 0xFF), high = static_cast<char>(code >> 8);
    out += bigEndianWithoutMark ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// A result as the check of a student's file makes it.
StudentCheck studentResult(Outcome status, int matchedRows, std::vector<std::string> diagnoses = {},
                           std::string error = "") {
  StudentCheck result;
  result.status = status;
  result.error = std::move(error);
  result.matchedRows = matchedRows;
  result.referenceRows = status == Outcome::CannotCheck ? 0 : 11;
  result.diagnoses = std::move(diagnoses);
  return result;
}

struct Expected {
  int line;
  std::string name;
  int entry;
  std::string file;
};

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
      {7, "No entry", -1, "не указан вариант"},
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
  std::string blankLines = header + "A;1;a.txt\n" + std::string(size - header.size() - 11, '\n');
  ASSERT_TRUE(parseRoster(blankLines, "", &roster, &error)) << error;
  EXPECT_EQ(roster.students.size(), 1u);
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
  EXPECT_FALSE(readRoster(kGroup + "/absent.csv", &roster, &error));
  EXPECT_NE(error.find("не удаётся открыть"), std::string::npos) << error;
}

TEST(Roster, FilesAreFoundBesideTheRoster) {
  const std::string bytes = "name,entry,file\nA,1,out.txt\nB,2,/abs/out.txt\nC,3,C:\\out.txt\n";
  Roster roster;
  std::string error;
  ASSERT_TRUE(parseRoster(bytes, "group/", &roster, &error)) << error;
  ASSERT_EQ(roster.students.size(), 3u);
  EXPECT_EQ(roster.students[0].path, "group/out.txt");
  EXPECT_EQ(roster.students[1].path, "/abs/out.txt");
  EXPECT_EQ(roster.students[2].path, "C:\\out.txt");
  ASSERT_TRUE(readRoster(kGroup + "/roster.csv", &roster, &error)) << error;
  EXPECT_EQ(roster.students[0].path, kGroup + "/../check/float_printf_cp1251.txt");
}

// The fixture group: correct outputs in every encoding the check reads,
// mistakes, files that cannot be checked, and a malformed line.
class FixtureGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(readRoster(kGroup + "/roster.csv", &roster, &error)) << error;
  }
  Roster roster;
};

// Every student's result, whatever the number of threads, in the roster's
// order: what each fixture file is known to hold.
TEST_F(FixtureGroup, EveryStudentGetsTheVerdictOfTheirFileInTheRostersOrder) {
  std::vector<std::size_t> progress;
  const std::vector<StudentCheck> parallel =
      checkGroup(roster, 4, [&](std::size_t done) { progress.push_back(done); });
  EXPECT_EQ(parallel, checkGroup(roster, 1));
  std::vector<std::size_t> counted(roster.students.size());
  for (std::size_t i = 0; i < counted.size(); ++i) counted[i] = i + 1;
  EXPECT_EQ(progress, counted);

  const struct {
    int status;
    bool doubleTable;
    int matchedRows;
    std::vector<std::string> diagnoses;
    std::string error;  // a part of it, for status 2
  } expected[] = {
      {0, false, 11, {}, ""},
      {0, false, 11, {}, ""},
      {0, true, 11, {}, ""},
      {0, true, 11, {}, ""},
      {1, false, 1, {"se-skips-last-term"}, ""},
      {1, false, 2, {"step"}, ""},
      {1, false, 0, {"sn-range"}, ""},
      {1, false, 2, {"step"}, ""},
      {1, false, 10, {"rows-missing"}, ""},
      {2, false, 0, {}, "вход пуст"},
      {2, false, 0, {}, "строка 12 списка: вариант «56» — не номер от 0 до 55"},
      {2, false, 0, {}, "не текст"},
      {2, false, 0, {}, "не удаётся открыть"},
  };
  ASSERT_EQ(std::size(expected), parallel.size());
  for (std::size_t i = 0; i < parallel.size(); ++i) {
    SCOPED_TRACE(roster.students[i].name);
    const StudentCheck& got = parallel[i];
    EXPECT_EQ(exitStatus(got.status), expected[i].status);
    EXPECT_EQ(got.doubleTable, expected[i].doubleTable);
    EXPECT_EQ(got.matchedRows, expected[i].matchedRows);
    EXPECT_EQ(got.referenceRows, got.status == Outcome::CannotCheck ? 0 : 11);
    EXPECT_EQ(got.diagnoses, expected[i].diagnoses);
    if (expected[i].error.empty())
      EXPECT_EQ(got.error, "");
    else
      EXPECT_NE(got.error.find(expected[i].error), std::string::npos) << got.error;
  }
  EXPECT_EQ(groupStatus(parallel), Outcome::Differs);
}

TEST(GroupSummary, CountsPassesAndTheMostFrequentMistakes) {
  std::vector<StudentCheck> results(5);
  results[0].status = Outcome::Match;
  results[1] = studentResult(Outcome::Differs, 1, {"step", "se-stop"});
  results[2] = studentResult(Outcome::Differs, 0, {"se-stop", "se-stop"});  // once a student
  results[3] = studentResult(Outcome::Differs, 9, {"bad-number"});
  results[4] = studentResult(Outcome::CannotCheck, 0, {}, "вход пуст");
  const GroupSummary summary = summarizeGroup(results);
  EXPECT_EQ(summary.students, 5);
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.notChecked, 1);
  const std::vector<std::pair<std::string, int>> mistakes = {
      {"se-stop", 2}, {"bad-number", 1}, {"step", 1}};
  EXPECT_EQ(summary.mistakes, mistakes);

  std::vector<StudentCheck> passed(2, studentResult(Outcome::Match, 11));
  EXPECT_EQ(groupStatus(passed), Outcome::Match);
  passed[1] = studentResult(Outcome::CannotCheck, 0, {}, "строка 3 списка: не указан файл");
  EXPECT_EQ(groupStatus(passed), Outcome::Differs);
}

TEST_F(FixtureGroup, CsvKeepsTheNamesAndReadsBackAsARoster) {
  const std::vector<StudentCheck> results = checkGroup(roster, 2);
  const std::string csv = groupCsv(roster, results);
  Roster back;
  std::string error;
  ASSERT_TRUE(parseRoster(csv, "", &back, &error)) << error;
  EXPECT_EQ(back.separator, ';');
  ASSERT_EQ(back.students.size(), roster.students.size());
  for (std::size_t i = 0; i < back.students.size(); ++i) {
    EXPECT_EQ(back.students[i].name, roster.students[i].name);
    EXPECT_EQ(back.students[i].entry, roster.students[i].entry);
    EXPECT_EQ(back.students[i].file, roster.students[i].file);
  }
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "\xEF\xBB\xBFстрока списка;студент;вариант;файл;итог;совпало строк;строк в эталоне;"
            "ошибки;что это значит;тот же вывод, что у;подробности");
  for (const std::string line :
       {"\r\n6;Смирнов Олег;3;../check/mistake_se_skips_last_term.txt;не сдано;1;11;"
        "se-skips-last-term;SE: не прибавлен последний член — тот, что первым оказался меньше E "
        "по модулю.;;\"совпало строк: 1 из 11; ошибки: se-skips-last-term\"\r\n",
        "\r\n2;Иванов Иван;3;../check/float_printf_cp1251.txt;сдано;11;11;;;;все строки "
        "совпадают\r\n",
        "\r\n12;Морозов Марк;;../check/double_labels.txt;не проверено;;;;;;не проверен: строка 12 "
        "списка: вариант «56» — не номер от 0 до 55\r\n"})
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
}

TEST_F(FixtureGroup, JsonHasEveryStudentWithTheSingleChecksStatus) {
  const std::vector<StudentCheck> results = checkGroup(roster, 2);
  const nlohmann::json json = nlohmann::json::parse(groupJson("roster.csv", roster, results));
  EXPECT_EQ(json["status"], 1);
  ASSERT_EQ(json["students"].size(), results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const nlohmann::json& s = json["students"][i];
    EXPECT_EQ(s["name"], roster.students[i].name);
    const int entry = roster.students[i].entry;
    EXPECT_EQ(s["entry"], entry < 0 ? nlohmann::json() : nlohmann::json(entry));
    EXPECT_EQ(s["status"], exitStatus(results[i].status));
    EXPECT_EQ(s["diagnoses"], results[i].diagnoses);
    EXPECT_EQ(s.contains("error"), results[i].status == Outcome::CannotCheck);
  }
  EXPECT_EQ(json["students"][10]["line"], 12);
  EXPECT_EQ(json["students"][10]["entry"], nullptr);
  EXPECT_EQ(json["summary"]["passed"], 4);
  EXPECT_EQ(json["summary"]["notChecked"], 4);
  EXPECT_EQ(json["summary"]["badRosterLines"], 1);
  EXPECT_EQ(json["summary"]["mistakes"][0],
            nlohmann::json::parse(R"({"name": "step", "count": 2})"));
}

// A folder for one test's files, gone after it.
class GroupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("serieslab_group_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::filesystem::path folder_;
};

// What is not a regular file is not read, nor waited for: that student is not
// checked, with what the file is, and the others are.
TEST_F(GroupFolder, OnlyRegularFilesAreRead) {
  write("good.txt", fileBytes(kGroup + "/../check/double_cout.txt"));
  std::filesystem::create_directory(path("folder.txt"));
  std::string roster = "name;entry;file\nA;3;good.txt\nB;3;folder.txt\n";
#ifndef _WIN32
  ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0600), 0);
  roster += "C;3;fifo.txt\nD;3;/dev/zero\n";
#endif
  write("roster.csv", roster);
  Roster parsed;
  std::string error;
  ASSERT_TRUE(readRoster(path("roster.csv"), &parsed, &error)) << error;
  const std::vector<StudentCheck> results = checkGroup(parsed, 2);
  EXPECT_EQ(results[0].status, Outcome::Match);
  const char* what[] = {"это папка, а не файл", "это канал (FIFO), а не файл",
                        "это устройство, а не файл"};
  for (std::size_t i = 1; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, Outcome::CannotCheck);
    EXPECT_NE(results[i].error.find(what[i - 1]), std::string::npos) << results[i].error;
  }
  EXPECT_FALSE(readRoster(path("folder.txt"), &parsed, &error));
  EXPECT_NE(error.find("это папка"), std::string::npos) << error;
}

// Wrong outputs that are the same, line ends aside, name each other; right
// ones that are the same do not.
TEST_F(GroupFolder, IdenticalWrongOutputsArePointedOut) {
  const std::string wrong = fileBytes(kGroup + "/../check/mistake_step.txt");
  std::string wrongCrLf;
  for (const char c : wrong) wrongCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string right = fileBytes(kGroup + "/../check/double_cout.txt");
  write("a.txt", wrong);
  write("b.txt", right);
  write("c.txt", wrongCrLf);
  write("d.txt", right);
  write("e.txt", wrong + "\n");  // one more line: not the same
  write("roster.csv",
        "name;entry;file\nAnn;3;a.txt\nBob;3;b.txt\nCid;3;c.txt\nDan;3;d.txt\nEve;3;e.txt\n");
  Roster roster;
  std::string error;
  ASSERT_TRUE(readRoster(path("roster.csv"), &roster, &error)) << error;
  const std::vector<StudentCheck> results = checkGroup(roster, 2);
  ASSERT_EQ(results[0].status, Outcome::Differs);
  ASSERT_EQ(results[4].status, Outcome::Differs);
  const std::vector<std::vector<std::size_t>> expected = {{2}, {}, {0}, {}, {}};
  for (std::size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i].sameOutputAs, expected[i]) << i;
  const nlohmann::json json = nlohmann::json::parse(groupJson("roster.csv", roster, results));
  EXPECT_EQ(json["students"][0]["sameOutputAs"], nlohmann::json::parse(R"(["Cid"])"));
  EXPECT_FALSE(json["students"][1].contains("sameOutputAs"));
  EXPECT_NE(groupText(roster, results).find("тот же вывод, что у: Ann"), std::string::npos);
}

// Names a spreadsheet would run as formulas are written as text; names that
// would command the terminal or turn the text around are shown escaped.
TEST(GroupOutputs, NamesAreSafeInTheSpreadsheetAndOnTheTerminal) {
  Roster roster;
  roster.separator = ';';
  for (const char* name :
       {"=HYPERLINK(\"http://x\")", "+1", "-1", "@a", "\tTab", "Ok", "Ali\u202Ecba", "Bell\a"})
    roster.students.push_back({2, name, 3, "a.txt", "a.txt", ""});
  const std::vector<StudentCheck> results(roster.students.size(),
                                          studentResult(Outcome::Match, 11));
  const std::string csv = groupCsv(roster, results);
  for (const char* cell :
       {";\"'=HYPERLINK(\"\"http://x\"\")\";", ";'+1;", ";'-1;", ";'@a;", ";'\tTab;", ";Ok;"})
    EXPECT_NE(csv.find(cell), std::string::npos) << cell;
  const std::string text = groupText(roster, results);
  EXPECT_EQ(text.find("\u202E"), std::string::npos);
  EXPECT_NE(text.find("Ali\\xE2\\x80\\xAEcba"), std::string::npos) << text;
  EXPECT_NE(text.find("Bell\\x07"), std::string::npos) << text;
}

}  // namespace
