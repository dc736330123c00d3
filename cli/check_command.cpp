// `serieslab check K [FILE]`: reads what a student's program printed (a file,
// or standard input), or compiles and runs the program when FILE is its
// source, checks it and prints the report or its JSON; the group's check
// (`check --group`) is in group_command.cpp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli_internal.h"
#include "runner.h"
#include "text.h"

namespace {

// Input that cannot be checked: the message on stderr and, for scripts that
// check a whole group, as JSON on stdout too. Returns the exit status.
int refuseInput(int k, bool json, const std::string& message) {
  writeText(stderr, "serieslab check: " + message + "\n");
  if (json) writeText(stdout, formatCheckErrorJson(k, message));
  return exitStatus(Outcome::CannotCheck);
}

// Prints the report of a checked output, or its JSON, with the run of the
// program that printed it when there was one; returns the exit status.
int printReport(const FileCheck& checked, bool json, const StudentRun* run) {
  const CheckReport& report = checked.report;
  const Outcome verdict = checked.status;
  const bool colour = coloursWanted(stdout, ColourTest::stream);
  if (json && run != nullptr) {
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(formatCheckJson(report));
    document["status"] = exitStatus(verdict);
    document["run"] = runJson(*run);
    writeText(
        stdout,
        document.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  } else {
    writeText(stdout, json ? formatCheckJson(report) : formatCheckReport(report, colour));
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

// The check of one output: FILE, or standard input for "" or "-".
int checkOne(int k, const std::string& path, bool json) {
  FileCheck checked;
  if (path.empty() || path == "-") {
    std::string bytes;
    // A person at a terminal would otherwise wait for a check that waits for them.
    if (isTerminal(stdin))
      writeText(stderr,
                "serieslab check: вставьте вывод программы и завершите ввод: Ctrl-D "
                "(в Windows — Ctrl-Z и Enter).\n");
    readStandardInputAsBytes();
    if (!readStudentOutput(stdin, "стандартный ввод", &bytes, &checked.error))
      return refuseInput(k, json, checked.error);
    checked = checkBytes(k, bytes);
  } else {
    checked = checkFile(k, path);
  }
  if (checked.status == Outcome::CannotCheck) return refuseInput(k, json, checked.error);
  return printReport(checked, json, nullptr);
}

// The check of a program: compiled, run and its output checked; what it
// printed before a timeout or a crash is checked too.
int checkProgram(int k, const std::string& path, bool json, const RunOptions& given) {
  const RunOptions options = entryRunOptions(given, k);
  const ProgramRun ran = compileAndRun(path, options);
  const StudentRun run = studentRunOf(ran, options);
  const FileCheck checked = checkProgramOutput(k, run, ran.output);
  if (checked.status == Outcome::CannotCheck) return refuseInput(k, json, checked.error);
  return printReport(checked, json, &run);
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

}  // namespace

// check K [FILE] [--json]: FILE absent or "-" reads standard input; a FILE
// that is a program's source is compiled and run [--input TEXT]
// [--time-limit S] [--compiler C].
// check --group ROSTER [--csv FILE] [--json] [--time-limit S] [--compiler C]:
// every student of a roster, whose files may be programs' sources.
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
    const std::string csvPath = csv == nullptr ? std::string() : std::string(*csv);
    RunOptions options;
    if (!runOptions(args, &options)) return 2;
    return groupCommand(std::string(*roster), args.has("--json"),
                        csv == nullptr ? nullptr : &csvPath, options, args.has("--allow-outside"));
  }
  if (args.has("--allow-outside")) return usageError("--allow-outside — только вместе с --group");
  if (csv != nullptr) return usageError("--csv — только вместе с --group");
  if (operands.empty() || operands.size() > 2)
    return usageError("check ждёт номер варианта от 0 до 55 и не больше одного файла");
  int k = 0;
  if (!parseEntry(operands[0], &k)) return noEntry(operands[0]);
  if (operands.size() == 2 && operands[1].empty())
    return usageError("пустое имя файла (для стандартного ввода укажите - или не указывайте файл)");
  const std::string path = operands.size() == 2 ? std::string(operands[1]) : std::string();
  const bool program = isProgramSource(path);
  if (!program && runOptionGiven(args) != nullptr) return runOptionMisplaced(args);
  if (!program) return checkOne(k, path, args.has("--json"));
  RunOptions options;
  if (!runOptions(args, &options)) return 2;
  return checkProgram(k, path, args.has("--json"), options);
}
