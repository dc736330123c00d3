// `serieslab check K [FILE]`: reads what a student's program printed (a file,
// or standard input), or compiles and runs the program when FILE is its
// source, checks it and prints the report or its JSON; `check --group` is
// parsed here and run in group_command.cpp.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli_internal.h"
#include "group.h"
#include "runner.h"
#include "text.h"
#include "variant_search.h"

namespace {

// --jobs N: at most this many threads.
constexpr int kMaxJobs = 256;

// Input that cannot be checked: the message on stderr and, for scripts that
// check a whole group, as JSON on stdout too, with the run of the program that
// printed it where there was one. Returns the exit status.
int refuseInput(int k, bool json, const std::string& message, const StudentRun* run = nullptr) {
  writeText(stderr, "serieslab check: " + message + "\n");
  if (json) {
    nlohmann::ordered_json document = checkErrorJson(k, message);
    if (run != nullptr) document["run"] = runJson(*run);
    writeText(stdout, jsonText(document));
  }
  return exitStatus(Outcome::CannotCheck);
}

// Prints the report of a checked output, or its JSON, with the run of the
// program that printed it when there was one; returns the exit status.
int printReport(const FileCheck& checked, bool json, const StudentRun* run) {
  const CheckReport& report = checked.report;
  const Outcome verdict = checked.status;
  if (json) {
    nlohmann::ordered_json document = checkJson(report, verdict);
    if (run != nullptr) document["run"] = runJson(*run);
    writeText(stdout, jsonText(document));
  } else {
    writeText(stdout, formatCheckReport(report, coloursWanted(stdout, ColourTest::stream)));
    if (run != nullptr) writeText(stdout, "Запуск: " + run->outcome + "\n");
  }
  if (run != nullptr && !run->ended) writeText(stderr, "serieslab check: " + run->outcome + "\n");
  if (verdict != Outcome::Match && report.matchedRows < report.referenceRows) {
    writeText(stderr, "serieslab check: таблица не совпадает с эталоном (совпало строк: " +
                          std::to_string(report.matchedRows) + " из " +
                          std::to_string(report.referenceRows) + ")\n");
  } else if (verdict != Outcome::Match && !report.diagnoses.empty()) {
    // Every row matches, yet the table does not pass: say what stands in the way.
    std::string names;
    for (const Diagnosis& d : report.diagnoses)
      names += (names.empty() ? "" : ", ") + std::string(mistakeName(d.mistake));
    writeText(stderr, "serieslab check: строки совпали, но проверка не пройдена (" + names + ")\n");
  }
  return exitStatus(verdict);
}

// Standard input's bytes; false with *error.
bool readStandardInput(std::string* bytes, std::string* error) {
  // A person at a terminal would otherwise wait for a check that waits for them.
  if (isTerminal(stdin))
    writeText(stderr,
              "serieslab check: вставьте вывод программы и завершите ввод: Ctrl-D "
              "(в Windows — Ctrl-Z и Enter).\n");
  readStandardInputAsBytes();
  return readStudentOutput(stdin, "стандартный ввод", bytes, error);
}

// The check of one output: FILE, or standard input for "" or "-".
int checkOne(const TableChoice& choice, const std::string& path, bool json) {
  const int k = choice.entry;
  FileCheck checked;
  if (path.empty() || path == "-") {
    std::string bytes;
    if (!readStandardInput(&bytes, &checked.error)) return refuseInput(k, json, checked.error);
    checked = checkBytes(k, choice.params, bytes);
  } else {
    checked = checkFile(k, choice.params, path);
  }
  if (checked.status == Outcome::CannotCheck) return refuseInput(k, json, checked.error);
  return printReport(checked, json, nullptr);
}

// The check of a program: compiled, run and its output checked; what it
// printed before a timeout or a crash is checked too.
int checkProgram(const TableChoice& choice, const std::string& path, bool json,
                 const RunOptions& given) {
  const int k = choice.entry;
  const RunOptions options = tableRunOptions(given, choice.params);
  const ProgramRun ran = compileAndRun(path, options);
  const StudentRun run = studentRunOf(ran, options);
  const FileCheck checked = checkProgramOutput(k, choice.params, run, ran.output);
  if (checked.status == Outcome::CannotCheck) return refuseInput(k, json, checked.error, &run);
  return printReport(checked, json, &run);
}

// check FILE without K: the variant found from the output (a program's, once
// it ran), among the catalogue's entries or the course's variants, and the
// output checked at what was found. Where nothing or several fit, status 2.
int checkFound(const Arguments& args, const std::string& path, bool json, bool program,
               const RunOptions& options) {
  CourseSetting course;
  if (!courseSetting(args, &course)) return 2;
  std::string bytes, error;
  std::optional<StudentRun> run;
  if (program) {
    const ProgramRun ran = compileAndRun(path, options);
    run = studentRunOf(ran, options);
    if (!run->ran) return refuseInput(-1, json, run->outcome);
    bytes = ran.output;
  } else if (path.empty() || path == "-" ? !readStandardInput(&bytes, &error)
                                         : !readStudentFile(path, &bytes, &error)) {
    return refuseInput(-1, json, error);
  }
  ReadColumns columns;
  if (!readColumns(bytes, &columns, &error)) return refuseInput(-1, json, error);
  std::vector<CourseVariantChoice> variants;
  for (const CourseVariant& v : course.course.variants)
    variants.push_back({v.variant, v.entry, variantParams(course.course, v)});
  const VariantSearch search =
      course.given ? searchCourse(columns, variants) : searchCatalogue(columns);
  if (!search.problem.empty())
    return refuseInput(-1, json,
                       "вариант по выводу не узнать: " + search.problem +
                           "; укажите его: serieslab check K " + (path.empty() ? "-" : path));
  const VariantCandidate& found = search.candidates.front();
  // Parameters given as options win over those found.
  const TableParams params = appliedChanges(found.params, course.options);
  if (const std::string problem = parameterProblem(params); !problem.empty())
    return usageError("таблицы с такими параметрами нет: " + problem);
  const std::string said = "Вариант не указан: " + describeCandidate(found);
  FileCheck checked = run ? checkProgramOutput(found.entry, params, *run, bytes)
                          : checkBytes(found.entry, params, bytes);
  if (checked.status == Outcome::CannotCheck) return refuseInput(found.entry, json, checked.error);
  // The JSON says it among its notes, the report above itself.
  if (json)
    checked.report.notes.insert(checked.report.notes.begin(), said);
  else
    writeText(stdout, said + "\n\n");
  return printReport(checked, json, run ? &*run : nullptr);
}

// The options of a program's run: --input, --time-limit, --compiler, and the
// compilers named by SERIESLAB_CC and SERIESLAB_CXX. False after a usage
// error, reported here.
bool runOptions(const Arguments& args, RunOptions* options) {
  if (const std::string_view* input = args.value("--input")) options->input = std::string(*input);
  if (const std::string_view* limit = args.value("--time-limit")) {
    const std::string text(*limit);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !(seconds > 0) || seconds > 3600) {
      usageError("--time-limit ждёт секунды от 0 до 3600, а не " + shown(*limit));
      return false;
    }
    options->timeLimit = seconds;
  }
  for (const auto& [variable, compiler] :
       {std::pair{"SERIESLAB_CC", &options->cCompiler}, {"SERIESLAB_CXX", &options->cxxCompiler}}) {
    const char* chosen = std::getenv(variable);
    if (chosen != nullptr) *compiler = chosen;
  }
  if (const std::string_view* compiler = args.value("--compiler")) {
    if (compiler->empty()) {
      usageError("пустое имя компилятора");
      return false;
    }
    options->cCompiler = options->cxxCompiler = std::string(*compiler);
  }
  return true;
}

// The first option of a program's run on the command line, or nullptr.
const char* runOptionGiven(const Arguments& args) {
  for (const char* option : {"--input", "--time-limit", "--compiler"})
    if (args.value(option) != nullptr) return option;
  return nullptr;
}

int runOptionMisplaced(const Arguments& args) {
  return usageError(std::string(runOptionGiven(args)) +
                    " — только для исходного текста программы (.c, .cpp, .cc, .cxx)");
}

constexpr const char* kDownloadOptions[] = {"--roster", "--worksheet", "--worksheet-out", "--grade",
                                            "--grades"};

const char* downloadOptionGiven(const Arguments& args) {
  for (const char* option : kDownloadOptions)
    if (args.value(option) != nullptr) return option;
  return nullptr;
}

// check --group DOWNLOAD with its own options: the list of variants, the
// worksheet in and out, the grading rule, the gradebook.
int downloadCheck(const Arguments& args, const std::string& path, const std::string* csvPath,
                  const RunOptions& runOptions, unsigned jobs, const CourseSetting& course) {
  std::string values[std::size(kDownloadOptions)];
  const std::string* given[std::size(kDownloadOptions)] = {};
  for (std::size_t i = 0; i < std::size(kDownloadOptions); ++i) {
    const std::string_view* value = args.value(kDownloadOptions[i]);
    if (value == nullptr) continue;
    if (value->empty())
      return usageError("пустое значение после " + std::string(kDownloadOptions[i]));
    values[i] = std::string(*value);
    given[i] = &values[i];
  }
  DownloadOptions options{given[0], given[1], given[2], given[4], std::nullopt};
  if ((options.worksheet == nullptr) != (options.worksheetOut == nullptr))
    return usageError(
        "--worksheet и --worksheet-out — только вместе: ведомость и куда записать "
        "заполненную");
  if (given[3] != nullptr) {
    GradeRule rule;
    std::string error;
    if (!parseGradeRule(*given[3], &rule, &error)) return usageError("--grade: " + error);
    options.rule = rule;
  }
  return downloadCommand(path, args.has("--json"), csvPath, runOptions, jobs, course, options);
}

}  // namespace

// check K [FILE] [--json]: FILE absent or "-" reads standard input; a FILE
// that is a program's source is compiled and run [--input TEXT]
// [--time-limit S] [--compiler C].
// check --group ROSTER [--csv FILE] [--json] [--time-limit S] [--compiler C]
// [--jobs N] [--template FILE]... [--html FILE]: every student of a roster,
// whose files may be programs' sources, on N threads at once.
int checkCommand(const Arguments& args) {
  const std::vector<std::string_view>& operands = args.operands;
  const std::string_view* roster = args.value("--group");
  const std::string_view* csv = args.value("--csv");
  if (roster != nullptr) {
    if (args.value("--input") != nullptr)
      return usageError(
          "--input — для одной программы; ввод программ группы — в столбце input "
          "списка");
    if (!operands.empty())
      return usageError("check --group берёт варианты и файлы из списка группы, а не " +
                        shown(operands[0]));
    if (roster->empty()) return usageError("пустое имя файла списка группы");
    if (csv != nullptr && csv->empty()) return usageError("пустое имя файла после --csv");
    unsigned jobs = 0;
    if (const std::string_view* given = args.value("--jobs"); given != nullptr) {
      int count = 0;
      const auto [end, failed] =
          std::from_chars(given->data(), given->data() + given->size(), count);
      if (failed != std::errc() || end != given->data() + given->size() || count < 1 ||
          count > kMaxJobs)
        return usageError("--jobs ждёт число потоков от 1 до " + std::to_string(kMaxJobs) +
                          ", а не " + shown(*given));
      jobs = static_cast<unsigned>(count);
    }
    const std::string csvPath = csv == nullptr ? std::string() : std::string(*csv);
    RunOptions options;
    CourseSetting course;
    if (!runOptions(args, &options) || !courseSetting(args, &course)) return 2;
    std::vector<std::string> templates;
    if (!readTemplates(args, &templates)) return 2;
    const std::string_view* html = args.value("--html");
    if (html != nullptr && html->empty()) return usageError("пустое имя файла после --html");
    const std::string htmlPath = html == nullptr ? std::string() : std::string(*html);
    const std::string path(*roster);
    if (isDownload(path)) {
      if (args.has("--allow-outside"))
        return usageError("--allow-outside — только для списка группы, не для выгрузки");
      return downloadCheck(args, path, csv == nullptr ? nullptr : &csvPath, options, jobs, course);
    }
    if (const char* option = downloadOptionGiven(args))
      return usageError(std::string(option) +
                        " — только для выгрузки задания с сайта курса (папка или zip)");
    return groupCommand(path, args.has("--json"), csv == nullptr ? nullptr : &csvPath, options,
                        jobs, course, templates, html == nullptr ? nullptr : &htmlPath,
                        args.has("--allow-outside"));
  }
  if (const char* option = downloadOptionGiven(args))
    return usageError(std::string(option) + " — только вместе с --group");
  if (args.has("--allow-outside")) return usageError("--allow-outside — только вместе с --group");
  if (csv != nullptr) return usageError("--csv — только вместе с --group");
  if (args.value("--jobs") != nullptr) return usageError("--jobs — только вместе с --group");
  if (args.value("--html") != nullptr) return usageError("--html — только вместе с --group");
  if (args.value("--template") != nullptr)
    return usageError("--template — только вместе с --group или в similar");
  if (operands.empty() || operands.size() > 2)
    return usageError("check ждёт номер варианта от 0 до 55 и не больше одного файла");
  // One operand that is no number: the file, its variant found from what it holds.
  if (operands.size() == 1 &&
      operands[0].find_first_not_of("0123456789") != std::string_view::npos) {
    const std::string path(operands[0]);
    const bool program = isProgramSource(path);
    if (!program && runOptionGiven(args) != nullptr) return runOptionMisplaced(args);
    RunOptions options;
    if (program && !runOptions(args, &options)) return 2;
    return checkFound(args, path, args.has("--json"), program, options);
  }
  TableChoice choice;
  ValueTable reference;
  if (!chooseTable(args, operands[0], &choice) || !computeChosenTable(choice, &reference)) return 2;
  if (operands.size() == 2 && operands[1].empty())
    return usageError("пустое имя файла (для стандартного ввода укажите - или не указывайте файл)");
  const std::string path = operands.size() == 2 ? std::string(operands[1]) : std::string();
  const bool program = isProgramSource(path);
  if (!program && runOptionGiven(args) != nullptr) return runOptionMisplaced(args);
  if (!program) return checkOne(choice, path, args.has("--json"));
  RunOptions options;
  if (!runOptions(args, &options)) return 2;
  return checkProgram(choice, path, args.has("--json"), options);
}
