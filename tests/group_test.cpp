// The check of a whole group: reading the roster as spreadsheets save it,
// checking every file as the single check does on any number of threads, the
// summary, and the CSV and JSON written from the results.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
// text"; the characters here are all in the basic plane.
std::string utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) code = c & (extra == 2 ? 0x0F : 0x1F);
    for (++i; extra > 0; --extra, ++i) code = (code << 6) | (utf8[i] & 0x3F);
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
  }
  return out;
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
    EXPECT_TRUE(roster.skipped.empty());
    expectStudents(roster, c.students);
  }
}

TEST(Roster, NamesMalformedLinesAndSkipsThem) {
  const std::string bytes =
      "student;entry;file\n"
      "Good;3;a.txt\n"
      "Too big;56;b.txt\n"
      "Not a number;3a;c.txt\n"
      ";3;d.txt\n"
      "No file;3\n"
      "No entry;;e.txt\n"
      "Also good;0;f.txt\n"
      "\"Unclosed;3;g.txt\n"
      "Lost;3;h.txt\n";
  Roster roster;
  std::string error;
  ASSERT_TRUE(parseRoster(bytes, "", &roster, &error)) << error;
  expectStudents(roster, {{2, "Good", 3, "a.txt"}, {8, "Also good", 0, "f.txt"}});
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "вариант «56» — не номер от 0 до 55"},
      {4, "вариант «3a» — не номер от 0 до 55"},
      {5, "не указан студент"},
      {6, "не указан файл"},
      {7, "не указан вариант"},
      {9, "кавычка, открытая здесь, не закрыта до конца списка"}};
  ASSERT_EQ(roster.skipped.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(roster.skipped[i].line, expected[i].first);
    EXPECT_EQ(roster.skipped[i].message, expected[i].second);
  }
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
      {"name;entry;file\nAnn;99;a.txt\n", "нет ни одного студента"},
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
  EXPECT_EQ(groupStatus(roster, parallel), Outcome::Differs);
}

TEST(GroupSummary, CountsPassesAndTheMostFrequentMistakes) {
  std::vector<StudentCheck> results(5);
  results[0].status = Outcome::Match;
  results[1] = {Outcome::Differs, "", 1, 11, false, {"step", "se-stop"}};
  results[2] = {Outcome::Differs, "", 0, 11, false, {"se-stop"}};
  results[3] = {Outcome::Differs, "", 9, 11, false, {"bad-number"}};
  results[4] = {Outcome::CannotCheck, "вход пуст", 0, 0, false, {}};
  const GroupSummary summary = summarizeGroup(results);
  EXPECT_EQ(summary.students, 5);
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.notChecked, 1);
  const std::vector<std::pair<std::string, int>> mistakes = {
      {"se-stop", 2}, {"bad-number", 1}, {"step", 1}};
  EXPECT_EQ(summary.mistakes, mistakes);

  Roster roster;
  roster.students.resize(1);
  const std::vector<StudentCheck> passed(1, StudentCheck{Outcome::Match, "", 11, 11, false, {}});
  EXPECT_EQ(groupStatus(roster, passed), Outcome::Match);
  roster.skipped.push_back({3, "не указан файл"});
  EXPECT_EQ(groupStatus(roster, passed), Outcome::Differs);  // a student of line 3 was not checked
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
  EXPECT_NE(
      csv.find("\r\nСмирнов Олег;3;../check/mistake_se_skips_last_term.txt;1;1;11;"
               "se-skips-last-term;\"совпало строк: 1 из 11; ошибки: se-skips-last-term\"\r\n"),
      std::string::npos)
      << csv;
}

TEST_F(FixtureGroup, JsonHasEveryStudentWithTheSingleChecksStatus) {
  const std::vector<StudentCheck> results = checkGroup(roster, 2);
  const nlohmann::json json = nlohmann::json::parse(groupJson("roster.csv", roster, results));
  EXPECT_EQ(json["status"], 1);
  ASSERT_EQ(json["students"].size(), results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const nlohmann::json& s = json["students"][i];
    EXPECT_EQ(s["name"], roster.students[i].name);
    EXPECT_EQ(s["entry"], roster.students[i].entry);
    EXPECT_EQ(s["status"], exitStatus(results[i].status));
    EXPECT_EQ(s["diagnoses"], results[i].diagnoses);
    EXPECT_EQ(s.contains("error"), results[i].status == Outcome::CannotCheck);
  }
  EXPECT_EQ(json["skipped"], nlohmann::json::parse(R"([{"line": 12, "error":
      "вариант «56» — не номер от 0 до 55"}])"));
  EXPECT_EQ(json["summary"]["passed"], 4);
  EXPECT_EQ(json["summary"]["notChecked"], 3);
  EXPECT_EQ(json["summary"]["mistakes"][0],
            nlohmann::json::parse(R"({"name": "step", "count": 2})"));
}

}  // namespace
