// A course site's files: downloaded assignments (zips made here with
// libarchive, hostile ones among them, and folders), the grading worksheet's
// round trip, the grading rule and the list of variants.
#include "coursesite.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <filesystem>
#include <fstream>

#include "text.h"

namespace {

// Describes one member of a test archive. The bytes are written for a File; a Folder or a Link has
// no contents, and a Link gets a fixed target.
struct ZipEntry {
  std::string name;  // UTF-8
  std::string bytes;
  enum Kind { File, Folder, Link } kind = File;
  bool sizeInHeader = true;  // false: the header says nothing of the size
};

// Write callback for libarchive: out is the string handed to archive_write_open. Returning the
// full size says that the whole block was taken; a smaller count would make the library offer the
// rest again.
la_ssize_t appendTo(archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// A zip of these entries, names in UTF-8 or, with `charset`, in that code
// page without the UTF-8 mark (as Windows archivers write them).
std::string zipOf(const std::vector<ZipEntry>& entries, const char* charset = nullptr) {
  // libarchive converts names from the character set of the current locale, so non-ASCII names
  // need a UTF-8 one while the archive is written. uselocale changes the calling thread's locale
  // and leaves the rest of the process alone.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  const locale_t previous = uselocale(utf8);
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (charset != nullptr)
    archive_write_set_options(a, (std::string("hdrcharset=") + charset).c_str());
  // The character set option has to be set before this call. From here on blocks may arrive in out
  // at any time until the archive is closed.
  archive_write_open(a, &out, nullptr, appendTo, nullptr);
  for (const ZipEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    if (e.kind == ZipEntry::Link) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, "/etc/passwd");
    } else {
      archive_entry_set_filetype(entry, e.kind == ZipEntry::Folder ? AE_IFDIR : AE_IFREG);
      // With the size left unset the zip writer records it after the data, so a reader learns it
      // only by unpacking.
      if (e.sizeInHeader) archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
    }
    archive_write_header(a, entry);
    if (e.kind == ZipEntry::File) archive_write_data(a, e.bytes.data(), e.bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes the zip's central directory, so out is a complete archive only after this.
  archive_write_close(a);
  archive_write_free(a);
  // The old locale goes back in place first, because freeing a locale that is still in use is
  // undefined.
  uselocale(previous);
  freelocale(utf8);
  return out;
}

// Returns the first submission with exactly this name, or null. The pointer refers into the
// assignment and is good only while its submissions stay unchanged.
const Submission* studentNamed(const Assignment& a, const std::string& name) {
  for (const Submission& s : a.submissions)
    if (s.name == name) return &s;
  return nullptr;
}

// The smallest text that counts as a program here: what matters to the choice of an answer is that
// it defines main.
const char kProgram[] = "#include <stdio.h>\nint main(void) { return 0; }\n";

TEST(Download, ReadsTheSitesLayoutFromAZip) {
  const std::string zip = zipOf({
      {"Иванова Анна_12345_assignsubmission_file_/lab3.c", kProgram},
      {"Иванова Анна_12345_assignsubmission_file_/report.docx", "PK..."},
      {"Петров Пётр_23456_assignsubmission_file_/output.txt", "0.1 1 2 3\n"},
      {"Сидоров Иван_34567_assignsubmission_onlinetext_/onlinetext.html",
       "<p>X SN</p><p>0.1&nbsp;1.0</p>"},
      {"Lee Ann_45678_assignsubmission_file_/", "", ZipEntry::Folder},
      {"Lee Ann_45678_assignsubmission_file_/util.c", "int twice(int x) { return 2 * x; }\n"},
      {"Lee Ann_45678_assignsubmission_file_/main.cpp", "int main () { }\n"},
      {"Flat Name_56789_assignsubmission_file_out.txt", "1 2 3\n"},
  });
  Assignment a;
  std::string error;
  ASSERT_TRUE(readAssignmentArchive(zip, &a, &error)) << error;
  // Eight entries make five students, because entries with the same name and number are gathered
  // into one submission: two for the first student and three, a bare folder among them, for Lee
  // Ann.
  ASSERT_EQ(a.submissions.size(), 5u);

  const Submission* anna = studentNamed(a, "Иванова Анна");
  ASSERT_NE(anna, nullptr);
  EXPECT_EQ(anna->participant, "12345");
  ASSERT_EQ(anna->files.size(), 1u);  // the .docx is no answer's file
  EXPECT_EQ(anna->otherFiles, std::vector<std::string>{"report.docx"});
  Answer answer = chooseAnswer(*anna);
  EXPECT_EQ(answer.kind, AnswerKind::Program);
  EXPECT_EQ(answer.file, "lab3.c");

  answer = chooseAnswer(*studentNamed(a, "Петров Пётр"));
  EXPECT_EQ(answer.kind, AnswerKind::Output);
  EXPECT_EQ(answer.file, "output.txt");

  answer = chooseAnswer(*studentNamed(a, "Сидоров Иван"));
  EXPECT_EQ(answer.kind, AnswerKind::OnlineText);
  // Each paragraph ends up on a line of its own and the non-breaking space becomes a plain one, so
  // the table's columns can be read as in a text file.
  EXPECT_EQ(answer.text, "X SN\n0.1 1.0\n");

  answer = chooseAnswer(*studentNamed(a, "Lee Ann"));
  EXPECT_EQ(answer.kind, AnswerKind::Program);
  // util.c comes first in the archive, yet main.cpp is chosen because it holds main. The space in
  // "main ()" must not hide it.
  EXPECT_EQ(answer.file, "main.cpp");
  // The note keeps the other source visible to the teacher, with the chosen file named first.
  EXPECT_NE(answer.note.find("main.cpp, util.c"), std::string::npos) << answer.note;

  // This entry has no folder: student, number and file name share one name, and the part after the
  // site's marker is the file.
  const Submission* flat = studentNamed(a, "Flat Name");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->participant, "56789");
  EXPECT_EQ(chooseAnswer(*flat).file, "out.txt");
}

TEST(Download, NamesInCodePage866AndPlainFolders) {
  const std::string zip = zipOf({{"Петров Пётр_777_assignsubmission_file_/вывод.txt", "1\n"},
                                 {"Группа 1/Ким Ли/lab.c", kProgram}},
                                "CP866");
  Assignment a;
  std::string error;
  ASSERT_TRUE(readAssignmentArchive(zip, &a, &error)) << error;
  ASSERT_EQ(a.submissions.size(), 2u);
  const Submission* petrov = studentNamed(a, "Петров Пётр");
  ASSERT_NE(petrov, nullptr);
  EXPECT_EQ(petrov->files.at(0).name, "вывод.txt");
  // Without the site's names, the first folder is the student.
  const Submission* other = studentNamed(a, "Группа 1");
  ASSERT_NE(other, nullptr);
  // Folders below the student's own stay in the file name.
  EXPECT_EQ(other->files.at(0).name, "Ким Ли/lab.c");
}

TEST(Download, AnswersThatCannotBeChecked) {
  struct Case {
    std::vector<SubmittedFile> files;
    std::string problem;
  };
  // In turn: nothing submitted, sources without main, main in two files so that no choice is
  // possible, and an online text that is blank once its tags are gone, which counts as nothing
  // submitted.
  const std::vector<Case> cases = {
      {{}, "ни программы"},
      {{{"a.c", "int f;"}, {"b.c", "int g;"}}, "main нет ни в одной"},
      {{{"a.c", kProgram}, {"b.c", kProgram}}, "в нескольких"},
      {{{"onlinetext.html", "<p> </p>"}}, "ни программы"},
  };
  for (const Case& c : cases) {
    Submission s;
    s.files = c.files;
    const Answer answer = chooseAnswer(s);
    EXPECT_EQ(answer.kind, AnswerKind::None);
    EXPECT_NE(answer.problem.find(c.problem), std::string::npos) << answer.problem;
  }
}

TEST(Download, HostileArchivesAreRefused) {
  std::vector<ZipEntry> many;
  // Empty files keep the archive small, so it is the number of entries, far above the limit of
  // 20000, that gets it refused.
  for (int i = 0; i < 100000; ++i) many.push_back({"s" + std::to_string(i) + "/a.txt", ""});
  struct Case {
    const char* what;
    std::string zip;
    std::string message;
  };
  // "a/../../b/c.txt" starts inside: depth goes 1, 0, then -1, so the path has to be followed step
  // by step and not judged by its first part. The two bombs hold 40 MiB of zeros, which deflate
  // packs about a thousandfold; with the size hidden, the limit can only be noticed while
  // unpacking.
  const std::vector<Case> cases = {
      {"parent", zipOf({{"ok_1_assignsubmission_file_/a.c", kProgram}, {"../../evil.c", "x"}}),
       "выходит за папку"},
      {"parent inside", zipOf({{"a/../../b/c.txt", "x"}}), "выходит за папку"},
      {"absolute", zipOf({{"/tmp/evil.txt", "x"}}), "абсолютный путь"},
      {"drive", zipOf({{"C:/evil.txt", "x"}}), "абсолютный путь"},
      {"link", zipOf({{"s_1_assignsubmission_file_/out.txt", "", ZipEntry::Link}}), "ссылка"},
      {"control", zipOf({{"Ann\x1b[31m_1_assignsubmission_file_/a.c", kProgram}}),
       "управляющие символы"},
      {"bomb, size declared", zipOf({{"s/out.txt", std::string(40u << 20, '0')}}), "zip-бомб"},
      {"bomb, size hidden",
       zipOf({{"s/out.txt", std::string(40u << 20, '0'), ZipEntry::File, false}}), "zip-бомб"},
      {"entries", zipOf(many), "больше 20000"},
      {"not a zip", "just text, no archive", "не zip"},
  };
  for (const Case& c : cases) {
    Assignment a;
    // One submission is put in beforehand so that the check for an empty list below proves that a
    // failed read clears the result.
    a.submissions.resize(1);
    std::string error;
    EXPECT_FALSE(readAssignmentArchive(c.zip, &a, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(a.submissions.empty()) << c.what;
    // The name with an escape byte must not be echoed as it is, since a terminal showing the
    // message would obey it.
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << c.what;
  }
}

TEST(Download, FolderSkipsLinksAndReadsTheSameLayout) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / "coursesite_folder";
  // Clears what an interrupted run may have left; a failed ASSERT returns before the removal at
  // the end. A folder that does not exist is no error here.
  fs::remove_all(root);
  const fs::path student = root / "Иванова Анна_12345_assignsubmission_file_";
  fs::create_directories(student);
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the folder is read.
  std::ofstream(student / "out.txt") << "1 2\n";
  fs::create_symlink("/etc/passwd", student / "passwd.txt");
  Assignment a;
  std::string error;
  ASSERT_TRUE(readAssignment(root.string(), &a, &error)) << error;
  ASSERT_EQ(a.submissions.size(), 1u);
  EXPECT_EQ(a.submissions[0].participant, "12345");
  // One file, not two: the link is passed over without failing the whole folder, unlike a link
  // inside a zip.
  ASSERT_EQ(a.submissions[0].files.size(), 1u);
  EXPECT_EQ(a.submissions[0].files[0].name, "out.txt");
  fs::remove_all(root);
}

TEST(Download, OnlineTextAsPlainText) {
  // Block ends and <br> break the line, and a script's contents vanish with its tags. Character
  // references work in both bases: &#8211; is the en dash, and &#x41; is 4 * 16 + 1 = 65, the
  // letter A.
  EXPECT_EQ(htmlAsText("<div>a &lt;b&gt; &amp;c<br>d&#8211;e&#x41;</div><script>x()</script>f"),
            "a <b> &c\nd–eA\nf");
  // References that cannot be resolved stay as typed, so no text of the student is lost.
  EXPECT_EQ(htmlAsText("1 &bogus; 2 &#xZZ; <b>3"), "1 &bogus; 2 &#xZZ; 3");
  // A tag with no closing bracket runs to the end of the text and is dropped from its opening
  // bracket on.
  EXPECT_EQ(htmlAsText("<p>unclosed <tag"), "unclosed ");
}

// The site's worksheet as it downloads it, and as a Russian site with a
// spreadsheet in between saves it.
const char kEnglishSheet[] =
    "Identifier,\"Full name\",\"Email address\",Status,Grade,\"Maximum Grade\",\"Grade can be "
    "changed\",\"Last modified (submission)\",\"Last modified (grade)\",\"Feedback comments\"\n"
    "\"Participant 12345\",\"Иванова Анна\",anna@example.org,\"Submitted for grading\",,100.00,"
    "Yes,\"Monday, 4 January 2027, 10:00 AM\",-,\n"
    "\"Participant 23456\",\"Петров Пётр\",petr@example.org,\"Submitted for grading\",55.00,"
    "10.00,No,\"Monday, 4 January 2027, 11:00 AM\",-,\"old\nfeedback\"\n"
    "\"Participant 34567\",\"Lee Ann\",lee@example.org,\"No submission\",,100.00,Yes,-,-,\n"
    "\"Participant 45678\",\"Ким Ли\",kim@example.org,\"Submitted for grading\",Зачтено,Зачёт,"
    "Yes,-,-,\n";

TEST(Worksheet, FillsGradeAndFeedbackAndKeepsEveryOtherByte) {
  Worksheet w;
  std::string error;
  ASSERT_TRUE(parseWorksheet(kEnglishSheet, &w, &error)) << error;
  // Four records, although the second spreads over two lines: a line break inside quotes belongs
  // to the field.
  ASSERT_EQ(w.rows.size(), 4u);
  EXPECT_EQ(w.rows[0].participant, "12345");
  EXPECT_FALSE(w.rows[3].gradeChangeable);  // graded on a scale
  EXPECT_EQ(w.rows[1].name, "Петров Пётр");
  EXPECT_FALSE(w.rows[1].gradeChangeable);
  EXPECT_EQ(w.rows[0].maximum, 100.0);
  // With no number given the name decides, regardless of case and repeated spaces.
  EXPECT_EQ(worksheetRowOf(w, "", "ИВАНОВА  анна"), 0u);
  // When the number is found, the name is not compared.
  EXPECT_EQ(worksheetRowOf(w, "34567", "whoever"), 2u);
  EXPECT_FALSE(worksheetRowOf(w, "99", "Lee Ann").has_value());  // a namesake
  EXPECT_FALSE(worksheetRowOf(w, "99", "Nobody").has_value());

  // Marks go by position, one for each row of the sheet; nullopt leaves its row as it was.
  const std::string filled = filledWorksheet(
      w, {WorksheetMark{250.0, "сдано: все строки совпадают, \"да\""},
          WorksheetMark{10.0, "не сдано"}, std::nullopt, WorksheetMark{10.0, "ок"}});
  // The first grade, above the maximum, is the maximum; the second row's
  // grade cannot be changed, only its feedback is.
  const std::string want =
      "Identifier,\"Full name\",\"Email address\",Status,Grade,\"Maximum Grade\",\"Grade can be "
      "changed\",\"Last modified (submission)\",\"Last modified (grade)\",\"Feedback comments\"\n"
      "\"Participant 12345\",\"Иванова Анна\",anna@example.org,\"Submitted for "
      "grading\",100,100.00,"
      "Yes,\"Monday, 4 January 2027, 10:00 AM\",-,\"сдано: все строки совпадают, \"\"да\"\"\"\n"
      "\"Participant 23456\",\"Петров Пётр\",petr@example.org,\"Submitted for grading\",55.00,"
      "10.00,No,\"Monday, 4 January 2027, 11:00 AM\",-,не сдано\n"
      "\"Participant 34567\",\"Lee Ann\",lee@example.org,\"No submission\",,100.00,Yes,-,-,\n"
      "\"Participant 45678\",\"Ким Ли\",kim@example.org,\"Submitted for grading\",Зачтено,Зачёт,"
      "Yes,-,-,ок\n";
  // The first feedback holds a comma and quotes, so it is quoted and its inner quotes are doubled;
  // plain words go in bare. The old two-line feedback is replaced whole, and the row graded on a
  // scale gets feedback but no grade.
  EXPECT_EQ(filled, want);
}

TEST(Worksheet, RussianHeadingsWindows1251AndSemicolons) {
  const std::string utf8 =
      "Идентификатор;Полное имя;Адрес электронной почты;Состояние;Оценка;Максимальная "
      "оценка;Оценка может быть изменена;Последнее изменение (ответ);Последнее изменение "
      "(оценка);Отзыв в виде комментария\r\n"
      "Участник 12345;Иванова Анна;a@example.org;Ответы для оценки;;10,00;Да;-;-;\r\n"
      "Участник 777;Петров Пётр;p@example.org;Нет ответа;;10,00;Нет;-;-;\r\n";
  const std::string bytes = utf8ToCp1251(utf8);
  Worksheet w;
  std::string error;
  ASSERT_TRUE(parseWorksheet(bytes, &w, &error)) << error;
  // Encoding, separator and decimal point are remembered from reading, because the filled sheet
  // has to be written back in the same form.
  EXPECT_TRUE(w.cp1251);
  EXPECT_EQ(w.separator, ';');
  EXPECT_EQ(w.decimalPoint, ',');
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.rows[0].name, "Иванова Анна");
  EXPECT_FALSE(w.rows[1].gradeChangeable);
  const std::string filled =
      filledWorksheet(w, {WorksheetMark{7.5, "не сдано: SE; ошибка"}, std::nullopt});
  std::string want = utf8;
  const std::string row = ";;10,00;Да;-;-;";
  // Only the first row has an empty grade followed by "Да", so the replacement hits that row
  // alone. 7.5 is written with the sheet's decimal comma, and the feedback is quoted because it
  // contains the separator.
  want.replace(want.find(row), row.size(), ";7,5;10,00;Да;-;-;\"не сдано: SE; ошибка\"");
  EXPECT_EQ(filled, utf8ToCp1251(want));
}

TEST(Worksheet, WhatIsNoWorksheet) {
  // The UTF-16 sample is built with an explicit length of 6, as its zero bytes would otherwise end
  // the string early.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "пуста"},
      {"a,b,c\n1,2,3\n", "нет заголовка"},
      {"Identifier,Grade\n", "нет ни одной строки"},
      {"Identifier,Grade\nParticipant 1,\"open\n", "кавычка"},
      {std::string("\xFF\xFEI\0d\0", 6), "UTF-16"},
  };
  for (const auto& [bytes, message] : cases) {
    Worksheet w;
    std::string error;
    EXPECT_FALSE(parseWorksheet(bytes, &w, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(Grades, RuleAndItsGrades) {
  GradeRule rule;
  std::string error;
  ASSERT_TRUE(parseGradeRule("pass=10,fail=0", &rule, &error)) << error;
  EXPECT_EQ(gradeOf(rule, true, 11), 10.0);
  EXPECT_EQ(gradeOf(rule, false, 7), 0.0);
  ASSERT_TRUE(parseGradeRule("row=0.5,pass=6", &rule, &error)) << error;
  // Seven matching rows at 0.5 each give 3.5.
  EXPECT_EQ(gradeOf(rule, false, 7), 3.5);
  // A pass takes its own grade, 6, and not the 11 * 0.5 = 5.5 the rows would add up to.
  EXPECT_EQ(gradeOf(rule, true, 11), 6.0);
  ASSERT_TRUE(parseGradeRule("pass=5", &rule, &error));
  // No grade rather than 1.5: parsing a new rule must drop the row=0.5 left in the same object by
  // the previous one.
  EXPECT_FALSE(gradeOf(rule, false, 3).has_value());
  // The comma separates the parts of a rule, so pass=1,5 is read as pass=1 and a stray 5, and a
  // decimal comma cannot be used here.
  for (const char* bad : {"", "pass", "pass=", "pass=1,5", "top=3", "fail=-1", "row=nan"}) {
    EXPECT_FALSE(parseGradeRule(bad, &rule, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(gradeText(7.0, ','), "7");
  EXPECT_EQ(gradeText(3.456, ','), "3,46");
  // The sum is slightly above 0.3 in binary; rounding to two decimals and dropping trailing zeros
  // hides that.
  EXPECT_EQ(gradeText(0.1 + 0.2, '.'), "0.3");
}

TEST(Grades, GradebookIsCsvForASpreadsheet) {
  // The leading byte order mark lets spreadsheets recognise UTF-8. A missing grade becomes an
  // empty cell, not a zero, and fields with a comma or quotes are quoted.
  EXPECT_EQ(gradebookCsv({{"Иванова Анна", "12345", 10.0, "сдано"},
                          {"Ann, Lee", "", std::nullopt, "не проверено: \"нет\""}}),
            "\xEF\xBB\xBFстудент,номер участника,оценка,отзыв\r\n"
            "Иванова Анна,12345,10,сдано\r\n"
            "\"Ann, Lee\",,,\"не проверено: \"\"нет\"\"\"\r\n");
}

TEST(VariantList, ByParticipantOrByName) {
  std::vector<VariantLine> lines;
  std::string error;
  ASSERT_TRUE(
      parseVariantList("\xEF\xBB\xBFФИО;Номер;Вариант\n"
                       "Иванова Анна;12345;3\n"
                       "Ким Ли;;7\n"
                       "Ким  ли;;8\n"
                       "Петров Пётр;Participant 777;14\n",
                       &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 4u);
  std::string why;
  // The number decides even when the name disagrees.
  EXPECT_EQ(variantOf(lines, "12345", "someone else", &why), "3");
  EXPECT_FALSE(variantOf(lines, "999", "Иванова Анна", &why).has_value());  // a namesake
  // Names are compared without case, and ё counts as е.
  EXPECT_EQ(variantOf(lines, "", "петров петр", &why), "14");
  // The word before the number in the list is ignored, so "Participant 777" answers to 777.
  EXPECT_EQ(variantOf(lines, "777", "", &why), "14");
  // Two lines carry this name once case and spaces are evened out, with variants 7 and 8. Neither
  // is picked, and the reason is given instead.
  EXPECT_FALSE(variantOf(lines, "", "Ким Ли", &why).has_value());
  EXPECT_NE(why.find("два студента"), std::string::npos) << why;
  EXPECT_FALSE(variantOf(lines, "1", "Nobody", &why).has_value());
  EXPECT_NE(why.find("нет в списке"), std::string::npos);
  // A list whose headings include no variant column is refused as a whole.
  EXPECT_FALSE(parseVariantList("name,file\nA,a.txt\n", &lines, &error));
}

}  // namespace
