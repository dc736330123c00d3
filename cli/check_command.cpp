// `serieslab check K [FILE]`: reads what a student's program printed (a file,
// or standard input), checks it and prints the report or its JSON; the group's
// check (`check --group`) is in group_command.cpp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli_internal.h"
#include "text.h"

namespace {

// Input that cannot be checked: the message on stderr and, for scripts that
// check a whole group, as JSON on stdout too. Returns the exit status.
int refuseInput(int k, bool json, const std::string& message) {
  writeText(stderr, "serieslab check: " + message + "\n");
  if (json) writeText(stdout, formatCheckErrorJson(k, message));
  return exitStatus(Outcome::CannotCheck);
}

// The check of one output: FILE, or standard input for "" or "-".
int checkOne(int k, const std::string& path, bool json) {
  FileCheck checked;
  if (path.empty() || path == "-") {
    std::string bytes;
    if (!readStudentOutput(stdin, "стандартный ввод", &bytes, &checked.error))
      return refuseInput(k, json, checked.error);
    checked = checkBytes(k, bytes);
  } else {
    checked = checkFile(k, path);
  }
  if (checked.status == Outcome::CannotCheck) return refuseInput(k, json, checked.error);
  const CheckReport& report = checked.report;
  const char* noColour = std::getenv("NO_COLOR");
  const bool colour = showsColours(stdout) && (noColour == nullptr || *noColour == '\0');
  writeText(stdout, json ? formatCheckJson(report) : formatCheckReport(report, colour));
  if (checked.status != Outcome::Match) {
    writeText(stderr, "serieslab check: таблица не совпадает с эталоном (совпало строк: " +
                          std::to_string(report.matchedRows) + " из " +
                          std::to_string(report.referenceRows) + ")\n");
  }
  return exitStatus(checked.status);
}

}  // namespace

// check K [FILE] [--json]: FILE absent or "-" reads standard input.
// check --group ROSTER [--csv FILE] [--json]: every student of a roster.
int checkCommand(const Arguments& args) {
  const std::vector<std::string_view>& operands = args.operands;
  const std::string_view* roster = args.value("--group");
  const std::string_view* csv = args.value("--csv");
  if (roster != nullptr) {
    if (!operands.empty())
      return usageError("check --group takes the entries and files from the roster, not " +
                        shown(operands[0]));
    if (roster->empty()) return usageError("the roster's file name is empty");
    if (csv != nullptr && csv->empty()) return usageError("the file name for --csv is empty");
    const std::string csvPath = csv == nullptr ? std::string() : std::string(*csv);
    return groupCommand(std::string(*roster), args.has("--json"),
                        csv == nullptr ? nullptr : &csvPath);
  }
  if (csv != nullptr) return usageError("--csv goes with --group");
  if (operands.empty() || operands.size() > 2)
    return usageError("check needs an entry number from 0 to 55 and at most one file");
  int k = 0;
  if (!parseEntry(operands[0], &k)) return noEntry(operands[0]);
  if (operands.size() == 2 && operands[1].empty())
    return usageError("the file name is empty (for standard input give '-' or no file)");
  return checkOne(k, operands.size() == 2 ? std::string(operands[1]) : std::string(),
                  args.has("--json"));
}
