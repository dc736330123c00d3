// `serieslab check --group DOWNLOAD`: an assignment as the course site
// downloads it (a folder, or its zip), each student's answer checked as a
// roster's line is, and the grades put back: the site's worksheet filled for
// upload, a plain gradebook. The students' files are written, under names of
// this program's choosing, only to a private temporary folder, removed at
// the end.
//
// The variant of each student comes from the list of variants (--roster),
// numbered the course's way with --course; a student the list does not name
// (or every student, without a list) is checked at the variant the group's
// check finds from the output, as a roster's line without a variant is.
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <random>

#include "cli_internal.h"
#include "coursesite.h"
#include "runner.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// A file of the teacher's (the list of variants, the worksheet): a regular
// file of at most kMaxCheckInput bytes.
bool readTeachersFile(const std::string& path, std::string* bytes, std::string* error) {
  return readRegularFileOr(path, kMaxCheckInput, bytes, error, "файл больше 16 МиБ");
}

// A folder only this user may enter, in the system's temporary folder, and
// everything in it removed when it goes.
class PrivateFolder {
 public:
  bool make(std::string* error) {
    std::error_code failure;
    const fs::path base = fs::temp_directory_path(failure);
    if (failure) {
      *error = "нет временной папки: " + fileFailureReason(failure.value(), true);
      return false;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path path = base / ("serieslab-download-" + std::to_string(random()));
      if (fs::create_directory(path, failure)) {
        fs::permissions(path, fs::perms::owner_all, failure);
        path_ = path;
        removeOnInterruption(path_.string());
        return true;
      }
    }
    *error = "не удаётся создать временную папку: " + fileFailureReason(failure.value(), true);
    return false;
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    keepOnInterruption(path_.string());
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool writeNewFile(const fs::path& path, const std::string& bytes) {
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

fs::path utf8Path(const std::string& name) {
  return fs::path(std::u8string(name.begin(), name.end()));
}

// A path as the program's files name them: UTF-8 (on Windows too, where
// string() would give the code page's bytes).
std::string utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Where a student's variant comes from.
enum class VariantSource {
  List,    // the list of variants: into *student (an entry, or with a course the
           // course's number, which applyCourse makes an entry)
  Output,  // none given: the group's check finds it from the output
  None,    // the list's line cannot be used (*why says why)
};

VariantSource variantFor(const Submission& s, const std::vector<VariantLine>* variants,
                         bool courseNumbering, RosterStudent* student, std::string* why) {
  if (variants == nullptr) return VariantSource::Output;
  std::string reason;
  const std::optional<std::string> variant = variantOf(*variants, s.participant, s.name, &reason);
  if (!variant && reason == kNotInVariantList) return VariantSource::Output;
  if (!variant) {
    *why = "вариант не известен: " + reason;
    return VariantSource::None;
  }
  int number = -1;
  const auto [end, failed] =
      std::from_chars(variant->data(), variant->data() + variant->size(), number);
  const bool whole =
      failed == std::errc() && end == variant->data() + variant->size() && number >= 0;
  if (courseNumbering && whole) {
    student->variant = number;
    return VariantSource::List;
  }
  if (!courseNumbering && parseEntry(*variant, &student->entry)) return VariantSource::List;
  *why = "вариант «" + printableText(*variant) + "» в списке вариантов — не " +
         (courseNumbering ? "номер варианта курса" : "номер от 0 до 55");
  return VariantSource::None;
}

// What became of a student's folder besides their roster line.
struct Choice {
  std::string note;             // a choice among several files, in words
  bool variantUnknown = false;  // an answer, but no variant to check it at
  bool variantSought = false;   // none given: found from the output, if it can be
  std::string problem;          // why the student cannot be checked; "" where they can
};

// The roster of a download: a line a student, whose file is their answer
// written into `folder`; what was chosen for each in *choices.
Roster rosterOf(const Assignment& download, const std::vector<VariantLine>* variants,
                const CourseSetting& course, const fs::path& folder, std::vector<Choice>* choices) {
  Roster roster;
  for (std::size_t i = 0; i < download.submissions.size(); ++i) {
    const Submission& s = download.submissions[i];
    const Answer answer = chooseAnswer(s);
    RosterStudent student;
    student.line = static_cast<int>(i + 1);
    student.name = s.name;
    student.file = s.folder + "/" + answer.file;
    std::string why;
    const VariantSource source = variantFor(s, variants, course.given, &student, &why);
    const bool known = source != VariantSource::None;
    choices->push_back({answer.note, answer.kind != AnswerKind::None && !known,
                        source == VariantSource::Output, ""});
    const fs::path own = folder / std::to_string(i + 1);
    // A student who cannot be checked is no bad line of a roster: their file
    // is one that is not there, and the check's reason is replaced by ours.
    if (answer.kind == AnswerKind::None) {
      choices->back().problem = answer.problem;
    } else if (!known) {
      choices->back().problem = why;
    } else {
      bool written = true;
      if (answer.kind == AnswerKind::OnlineText) {
        student.path = utf8Name(own / "onlinetext.txt");
        written = writeNewFile(own / "onlinetext.txt", answer.text);
      } else {
        // The whole answer, so that a program finds the headers beside it.
        for (const SubmittedFile& file : s.files)
          written = writeNewFile(own / utf8Path(file.name), file.bytes) && written;
        student.path = utf8Name(own / utf8Path(answer.file));
      }
      if (!written) choices->back().problem = "не удаётся записать ответ во временную папку";
    }
    if (!choices->back().problem.empty()) student.path = utf8Name(own / "нет ответа");
    roster.students.push_back(std::move(student));
  }
  // The course's tables for those who have a variant; what it says of a
  // variant it lacks is theirs.
  Roster known;
  for (std::size_t i = 0; i < roster.students.size(); ++i)
    if ((*choices)[i].problem.empty()) known.students.push_back(roster.students[i]);
  applyCourse(course, &known);
  roster.courseVariants = known.courseVariants;
  for (std::size_t i = 0, k = 0; i < roster.students.size(); ++i) {
    if (!(*choices)[i].problem.empty()) continue;
    RosterStudent& student = roster.students[i];
    student = known.students[k++];
    if (student.problem.empty()) continue;
    (*choices)[i] = {(*choices)[i].note, true, false, student.problem};
    student.problem.clear();
    student.path = utf8Name(folder / std::to_string(i + 1) / "нет ответа");
  }
  return roster;
}

// What a student reads on the site: the verdict, what each mistake means,
// and which file was checked where there was a choice. Other students are
// not named.
std::string feedbackOf(const StudentCheck& r, const std::string& note) {
  std::string text;
  if (r.status == Outcome::Match) {
    text = "Сдано: все строки совпадают.";
  } else if (r.status == Outcome::Differs) {
    text = "Не сдано: совпало строк " + std::to_string(r.matchedRows) + " из " +
           std::to_string(r.referenceRows) + ".";
    if (r.run.has_value() && !r.run->ended) text += " " + r.run->outcome + ".";
    for (const std::string& sentence : r.explanations) text += " " + sentence;
  } else {
    text = "Не проверено: " + r.error + ".";
  }
  if (!r.found.empty()) text += " Вариант не указан: " + r.found;
  if (!note.empty()) text += " " + note + ".";
  return text;
}

std::optional<double> gradeFor(const StudentCheck& r, const std::optional<GradeRule>& rule) {
  if (!rule || r.status == Outcome::CannotCheck) return std::nullopt;
  return gradeOf(*rule, r.status == Outcome::Match, r.matchedRows);
}

// The worksheet filled from the results; what became of it on standard
// output (standard error under --json). A student whose variant is not
// known keeps their row as it was: that is the teacher's to mend, not the
// student's to read. False where it cannot be written.
bool fillWorksheet(const Worksheet& sheet, const std::string& out, const Assignment& download,
                   const std::vector<StudentCheck>& results, const std::vector<Choice>& choices,
                   const DownloadOptions& options, bool json) {
  std::vector<std::optional<WorksheetMark>> marks(sheet.rows.size());
  std::string missing, unknown;
  int filled = 0;
  const auto add = [](std::string* names, const std::string& name) {
    *names += (names->empty() ? "" : ", ") + printableText(name);
  };
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Submission& s = download.submissions[i];
    const std::optional<std::size_t> row = worksheetRowOf(sheet, s.participant, s.name);
    if (!row) {
      add(&missing, s.name);
    } else if (choices[i].variantUnknown ||
               (choices[i].variantSought && results[i].status == Outcome::CannotCheck &&
                results[i].found.empty())) {
      add(&unknown, s.name);
    } else {
      marks[*row] = WorksheetMark{gradeFor(results[i], options.rule),
                                  feedbackOf(results[i], choices[i].note)};
      ++filled;
    }
  }
  std::string error;
  if (!replaceFile(out, filledWorksheet(sheet, marks), &error)) {
    writeText(stderr, "serieslab check: --worksheet-out " + shown(out) + ": " + error + "\n");
    return false;
  }
  std::string said = "Ведомость " + printableText(out) + ": заполнено строк " +
                     std::to_string(filled) + " из " + std::to_string(sheet.rows.size());
  if (!options.rule) said += " (только отзывы: правило оценки не задано, --grade)";
  said += ".\n";
  if (!missing.empty()) said += "Нет в ведомости: " + missing + ".\n";
  if (!unknown.empty()) said += "Не тронуты, вариант не известен: " + unknown + ".\n";
  writeText(json ? stderr : stdout, said);
  return true;
}

bool writeGradebook(const std::string& path, const Assignment& download,
                    const std::vector<StudentCheck>& results, const std::vector<Choice>& choices,
                    const DownloadOptions& options) {
  std::vector<GradebookLine> lines;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Submission& s = download.submissions[i];
    lines.push_back({s.name, s.participant, gradeFor(results[i], options.rule),
                     feedbackOf(results[i], choices[i].note)});
  }
  return writeOutputFile(path, gradebookCsv(lines));
}

// Whether `output` is one of the files the check reads.
bool isInput(const std::string& output, std::initializer_list<const std::string*> inputs) {
  FileIdentity target, input;
  if (!fileIdentity(output, &target)) return false;
  for (const std::string* path : inputs)
    if (path != nullptr && fileIdentity(*path, &input) && input == target) return true;
  return false;
}

}  // namespace

bool isDownload(const std::string& path) {
  std::error_code failure;
  if (fs::is_directory(utf8Path(path), failure)) return true;
  std::string extension = utf8Path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".zip") return true;
  std::string reason;
  std::FILE* file = openRegularFile(path, &reason);
  if (file == nullptr) return false;
  char magic[4] = {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  return got == 4 && std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4);
}

int downloadCommand(const std::string& path, bool json, const std::string* csvPath,
                    const RunOptions& runOptions, unsigned jobs, const CourseSetting& course,
                    const DownloadOptions& options) {
  for (const std::string* out : {csvPath, options.worksheetOut, options.grades}) {
    if (out != nullptr && isInput(*out, {&path, options.variants, options.worksheet}))
      return groupError(path, json,
                        shown(*out) +
                            " — один из файлов, которые проверка читает; "
                            "результаты не записаны");
  }
  std::vector<VariantLine> variants;
  std::string bytes, error;
  if (options.variants != nullptr && !(readTeachersFile(*options.variants, &bytes, &error) &&
                                       parseVariantList(bytes, &variants, &error)))
    return groupError(path, json,
                      "список вариантов " + printableText(*options.variants) + ": " + error);
  Worksheet sheet;
  if (options.worksheet != nullptr && !(readTeachersFile(*options.worksheet, &bytes, &error) &&
                                        parseWorksheet(std::move(bytes), &sheet, &error)))
    return groupError(path, json, "ведомость " + printableText(*options.worksheet) + ": " + error);
  Assignment download;
  if (!readAssignment(path, &download, &error))
    return groupError(path, json, "выгрузка " + printableText(path) + ": " + error);
  if (download.submissions.empty())
    return groupError(
        path, json,
        "выгрузка " + printableText(path) + ": в ней нет ни одной папки студента с ответом");
  PrivateFolder folder;
  if (!folder.make(&error)) return groupError(path, json, error);
  std::vector<Choice> choices;
  const Roster roster = rosterOf(download, options.variants != nullptr ? &variants : nullptr,
                                 course, folder.path(), &choices);
  std::vector<StudentCheck> results;
  int status = checkRosterGroup(path, roster, json, csvPath, runOptions, jobs, &results,
                                [&choices](std::vector<StudentCheck>* checked) {
                                  for (std::size_t i = 0; i < checked->size(); ++i) {
                                    if (choices[i].problem.empty()) continue;
                                    (*checked)[i].status = Outcome::CannotCheck;
                                    (*checked)[i].error = choices[i].problem;
                                  }
                                });
  if (results.empty()) return status;  // refused before the check
  std::string said;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (!choices[i].note.empty())
      said += "  " + printableText(roster.students[i].name) + ": " + choices[i].note + "\n";
  if (!said.empty()) writeText(json ? stderr : stdout, "Выбор файла:\n" + said);
  if (options.worksheet != nullptr &&
      !fillWorksheet(sheet, *options.worksheetOut, download, results, choices, options, json))
    status = exitStatus(Outcome::CannotCheck);
  if (options.grades != nullptr &&
      !writeGradebook(*options.grades, download, results, choices, options))
    status = exitStatus(Outcome::CannotCheck);
  return status;
}
