// The check of a whole group: checking every file as the single check does on any number of
// threads, the summary, and the CSV and JSON written from the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "check.h"
#include "group.h"
#include "group_test_support.h"
#include "text.h"

namespace {

// A result as the check of a student's file makes it.
StudentCheck studentResult(Outcome status, int matchedRows, std::vector<std::string> diagnoses = {},
                           std::string error = "") {
  StudentCheck result;
  result.status = status;
  result.error = std::move(error);
  result.matchedRows = matchedRows;
  // A student who could not be checked was compared with nothing, so the reference count is 0, not
  // 11; the tests below expect the same of checkGroup.
  result.referenceRows = status == Outcome::CannotCheck ? 0 : 11;
  result.diagnoses = std::move(diagnoses);
  return result;
}

class FixtureGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failed ASSERT in SetUp keeps the test body from running, so no case goes on with a
    // half-read roster.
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
      {2, false, 0, {}, "вывод программы пуст"},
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
  // A diagnosis repeated for one student counts once. With the student above, "se-stop" therefore
  // comes to 2, not 3.
  results[2] = studentResult(Outcome::Differs, 0, {"se-stop", "se-stop"});  // once a student
  results[3] = studentResult(Outcome::Differs, 9, {"bad-number"});
  results[4] = studentResult(Outcome::CannotCheck, 0, {}, "вход пуст");
  const GroupSummary summary = summarizeGroup(results);
  EXPECT_EQ(summary.students, 5);
  EXPECT_EQ(summary.passed, 1);
  EXPECT_EQ(summary.notChecked, 1);
  // The most frequent comes first and equal counts go by name: "bad-number" precedes "step",
  // though "step" belongs to an earlier student.
  const std::vector<std::pair<std::string, int>> mistakes = {
      {"se-stop", 2}, {"bad-number", 1}, {"step", 1}};
  EXPECT_EQ(summary.mistakes, mistakes);

  std::vector<StudentCheck> passed(2, studentResult(Outcome::Match, 11));
  EXPECT_EQ(groupStatus(passed), Outcome::Match);
  // A single unchecked student is enough to keep the group from passing, even when everyone else
  // matched.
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
  // The roster's own columns (its Группа among them) as it has them, then the
  // results, read back as a spreadsheet reads them: no cell over 200 characters.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "\xEF\xBB\xBFФИО;Вариант;Файл;Группа;итог;совпало строк;строк в эталоне;ошибки;"
            "что исправить;тот же вывод, что у");
  ASSERT_EQ(back.headings.size(), roster.headings.size() + 6);
  for (std::size_t i = 0; i < back.students.size(); ++i) {
    for (std::size_t c = 0; c < roster.headings.size(); ++c)
      EXPECT_EQ(back.students[i].fields[c], roster.students[i].fields[c]);
    for (const std::string& cell : back.students[i].fields)
      EXPECT_LE(displayWidth(cell), 200u) << cell;
  }
  for (const std::string line :
       {"\r\nСмирнов Олег;3;../check/mistake_se_skips_last_term.txt;ИВТ-11;не сдано;1;11;SE без "
        "последнего члена (se-skips-last-term);SE: не прибавлен последний член — тот, что первым "
        "оказался меньше E по модулю.;\r\n",
        "\r\nИванов Иван;3;../check/float_printf_cp1251.txt;ИВТ-11;сдано;11;11;;;\r\n",
        "\r\nМорозов Марк;56;../check/double_labels.txt;ИВТ-12;не проверено;;;;строка 12 списка: "
        "вариант «56» — не номер от 0 до 55;\r\n"})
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
  // The whole message of a mistake, which the CSV cuts to its first sentence.
  const std::string message = json["students"][4]["messages"][0];
  EXPECT_EQ(message.rfind("SE: не прибавлен последний член — тот, что первым оказался меньше E по "
                          "модулю. ",
                          0),
            0u)
      << message;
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
    // The path is made of the seed and the test's name, so it can come up again; what an
    // interrupted run left there must go before the test writes its own files.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps line ends as given, which the comparison of LF with CRLF output depends
    // on. The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything reads them.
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
  // Opening a FIFO for reading waits until someone writes to it, and /dev/zero has no end. If
  // checkGroup read either as an ordinary file, the test would hang or run out of memory instead
  // of failing.
  ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0600), 0);
  roster += "C;3;fifo.txt\nD;3;/dev/zero\n";
#endif
  write("roster.csv", roster);
  Roster parsed;
  std::string error;
  ASSERT_TRUE(readRoster(path("roster.csv"), &parsed, &error)) << error;
  // The plain file names are found beside roster.csv, not in the current directory; otherwise the
  // first student could not match.
  const std::vector<StudentCheck> results = checkGroup(parsed, 2);
  EXPECT_EQ(results[0].status, Outcome::Match);
  const char* what[] = {"это папка, а не файл", "это канал (FIFO), а не файл",
                        "это устройство, а не файл"};
  // Student 0 has the good file, so the message for student i is at i - 1. Looping over the
  // results, not the messages, also suits Windows, where only the folder is listed.
  for (std::size_t i = 1; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, Outcome::CannotCheck);
    EXPECT_NE(results[i].error.find(what[i - 1]), std::string::npos) << results[i].error;
  }
  // The roster itself is held to the same rule as the students' files.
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
  // Only wrong outputs are compared with each other, so Eve's must be wrong for her empty list
  // below to prove that the added line sets it apart.
  ASSERT_EQ(results[4].status, Outcome::Differs);
  // Indices into the results: Ann (0) and Cid (2) name each other although one file has CRLF line
  // ends. Bob and Dan are identical too, but right, so their lists stay empty.
  const std::vector<std::vector<std::size_t>> expected = {{2}, {}, {0}, {}, {}};
  for (std::size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i].sameOutputAs, expected[i]) << i;
  const nlohmann::json json = nlohmann::json::parse(groupJson("roster.csv", roster, results));
  // The report turns the indices into names, and leaves the key out for a student whose list is
  // empty.
  EXPECT_EQ(json["students"][0]["sameOutputAs"], nlohmann::json::parse(R"(["Cid"])"));
  EXPECT_FALSE(json["students"][1].contains("sameOutputAs"));
  EXPECT_NE(groupText(roster, results).find("тот же вывод, что у: Ann"), std::string::npos);
}

// A program is judged on what its run printed as the single check judges it:
// not checked where it did not run, failed where it did not end by itself,
// whatever rows it printed; an output file beside it is read as before.
TEST_F(GroupFolder, ProgramsAreJudgedOnTheirRuns) {
  const std::string right = fileBytes(kGroup + "/../check/double_cout.txt");
  write("out.txt", right);
  // Its title, the columns' and the first row.
  const std::string firstRows = right.substr(0, right.find("\n-0.54"));
  // A run: ran, ended by itself, its end, in words, and why not in the sandbox
  // ("" where it was).
  const auto told = [](bool ran, bool ended, const char* end, const char* outcome,
                       const char* unsandboxed) {
    StudentRun run;
    run.ungroupedReason = *unsandboxed == '\0' ? "" : "нет групп процессов";
    run.ran = ran;
    run.ended = ended;
    run.end = end;
    run.outcome = outcome;
    run.sandboxed = ran && *unsandboxed == '\0';
    run.unsandboxedReason = unsandboxed;
    return run;
  };
  const struct {
    const char* file;
    StudentRun run;
    std::string output;
    int status;
    std::string error;  // the start of it, for status 2
  } cases[] = {
      {"ok.c", told(true, true, "exited", "закончилась", ""), right, 0, ""},
      {"hangs.c", told(true, false, "timeout", "не закончилась за 10 с", "нет bwrap"), right, 1,
       ""},
      {"broken.c", told(false, false, "compile-error", "не компилируется:\nbroken.c:1", ""), "", 2,
       "не компилируется:\nbroken.c:1"},
      {"silent.c", told(true, true, "exited", "закончилась", ""), "", 2, "закончилась; "},
      {"memory.c", told(true, false, "memory-limit", "превышен предел памяти", ""), firstRows, 1,
       ""},
      {"out.txt", {}, "", 0, ""},
  };
  std::string rosterText = "name;entry;file\n";
  for (const auto& c : cases) rosterText += std::string(c.file) + ";3;" + c.file + "\n";
  write("roster.csv", rosterText);
  Roster roster;
  std::string error;
  ASSERT_TRUE(readRoster(path("roster.csv"), &roster, &error)) << error;
  const std::vector<StudentCheck> results = checkGroup(
      roster, 2, {}, [&](const RosterStudent& student, StudentRun* run, std::string* output) {
        for (const auto& c : cases) {
          if (student.name == c.file && student.name != "out.txt") {
            *run = c.run;
            *output = c.output;
            return true;
          }
        }
        return false;
      });
  ASSERT_EQ(results.size(), std::size(cases));
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(exitStatus(results[i].status), cases[i].status);
    EXPECT_EQ(results[i].error.rfind(cases[i].error, 0), 0u) << results[i].error;
    EXPECT_EQ(results[i].run.has_value(), i + 1 < results.size());
    if (results[i].run.has_value()) {
      EXPECT_EQ(*results[i].run, cases[i].run);
    }
  }
  EXPECT_EQ(results[1].matchedRows, 11);  // every row, and still not passed

  // The report says how the programs ran and whose are near copies; an
  // output file's line has none of it.
  std::vector<StudentCheck> copied = results;
  copied[0].nearCopies = {1};
  copied[1].nearCopies = {0};
  SimilarPair pair;
  pair.a = 0;
  pair.b = 1;
  pair.similarity = 0.93;
  pair.confidence = Confidence::Copied;
  const std::string csv = groupCsv(roster, copied, {pair});
  EXPECT_NE(csv.find(";тот же вывод, что у;запуск;время, с;песочница;похожие программы\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\nhangs.c;3;hangs.c;превышено время;11;11;;;;не закончилась вовремя;0.00;"
                     "без песочницы: нет bwrap;ok.c (0.93, почти наверняка списано)\r\n"),
            std::string::npos)
      << csv;
  const nlohmann::json json = nlohmann::json::parse(groupJson("roster.csv", roster, copied));
  EXPECT_EQ(json["students"][2]["run"]["end"], "compile-error");
  EXPECT_EQ(json["students"][0]["nearCopies"], nlohmann::json::parse(R"(["hangs.c"])"));
  EXPECT_FALSE(json["students"][5].contains("run"));
  EXPECT_EQ(json["copiedPairs"], nlohmann::json::array());
  EXPECT_NE(csv.find("\r\nok.c;3;ok.c;сдано;11;11;;;;закончилась;0.00;да;"
                     "hangs.c (0.93, почти наверняка списано)\r\n"),
            std::string::npos);
  // Each said once, within 80 columns.
  EXPECT_NE(groupText(roster, copied)
                .find("Программы запущены без песочницы: нет bwrap.\n"
                      "Память и процессы запусков ограничены только на "
                      "каждый процесс: нет групп\nпроцессов.\n"),
            std::string::npos)
      << groupText(roster, copied);
  // A student's line: the verdict in a judge's words, the rows and the time;
  // below it, indented, what the run and the mistakes were, a compiler's
  // messages line by line.
  const std::string text = groupText(roster, copied);
  EXPECT_NE(text.find("\nhangs.c    3  превышено время, 11 из 11, 0.00 с\n"
                      "    не закончилась за 10 с\n    программа похожа на программу: ok.c\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nmemory.c   3  превышен предел памяти, 1 из 11, 0.00 с\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nbroken.c   3  ошибка компиляции\n    не компилируется:\n    broken.c:1\n"),
            std::string::npos)
      << text;
}

// Names a spreadsheet would run as formulas are written as text; names that
// would command the terminal or turn the text around are shown escaped.
TEST(GroupOutputs, NamesAreSafeInTheSpreadsheetAndOnTheTerminal) {
  Roster roster;
  roster.separator = ';';
  roster.headings = {"name", "entry", "file"};
  for (const char* name :
       {"=HYPERLINK(\"http://x\")", "+1", "-1", "@a", "\tTab", "Ok", "Ali\u202Ecba", "Bell\a"})
    roster.students.push_back({2, name, 3, "a.txt", "a.txt", "", "", {name, "3", "a.txt"}});
  const std::vector<StudentCheck> results(roster.students.size(),
                                          studentResult(Outcome::Match, 11));
  const std::string csv = groupCsv(roster, results);
  for (const char* cell :
       {"\n\"'=HYPERLINK(\"\"http://x\"\")\";", "\n'+1;", "\n'-1;", "\n'@a;", "\n'\tTab;", "\nOk;"})
    EXPECT_NE(csv.find(cell), std::string::npos) << cell;
  const std::string text = groupText(roster, results);
  EXPECT_EQ(text.find("\u202E"), std::string::npos);
  EXPECT_NE(text.find("Ali\\xE2\\x80\\xAEcba"), std::string::npos) << text;
  EXPECT_NE(text.find("Bell\\x07"), std::string::npos) << text;
}

}  // namespace
