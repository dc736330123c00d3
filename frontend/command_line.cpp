// The command-line mode: tables, searches and the catalogue as plain UTF-8
// text for scripts. Every line is drawn on the in-memory screen by the same
// code the interactive program uses and read back from it, so the two always
// agree.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "check.h"
#include "console.h"
#include "cp1251.h"
#include "text.h"
#include "evaluation.h"
#include "frontend.h"
#include "frontend_internal.h"

namespace {

// Rows are read back from this column on, and search lines are drawn starting at it, so the two
// uses have to agree or the start of a line is lost.
constexpr int kTextColumn = 14;
// Serves as a printf format once converted, so it has to keep exactly one %s, for the query.
constexpr auto kNothingFound = Cp1251Text(u8"По Вашему запросу '%s' ничего не найдено");

// Row `row` of the screen from the text column on, without trailing blanks, in UTF-8.
std::string screenLine(int row) {
  std::string bytes = screenRowBytes(row, kTextColumn);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased and the line comes out empty.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp866ToUtf8(bytes);
}

void printTable(int k, bool withTerms) {
  resetConsole();
  drawMainScreen();
  // Taken after the main screen is drawn and before the table is, so that the loop below prints
  // the table's rows alone.
  const int firstRow = outputRow;
  const ValueTable table = computeValueTable(k);
  drawValueTable(table);
  // The data rows are the last ones drawn, one screen row each: with eleven of them and outputRow
  // at 20 afterwards, they are rows 9 to 19, and row 9 belongs to rows[0].
  const int firstDataRow = outputRow - static_cast<int>(table.rows.size());
  for (int row = firstRow; row < outputRow; ++row) {
    std::string line = screenLine(row);
    if (withTerms && row >= firstDataRow)
      line += "  terms=" + std::to_string(table.rows[row - firstDataRow].seTerms);
    std::printf("%s\n", line.c_str());
  }
}

// Each entry is drawn on row 1 of a freshly reset screen, so the number of entries is not bound by
// the screen's height.
void printSearchLines(const std::vector<int>& entries) {
  for (int k : entries) {
    resetConsole();
    gotoXY(kTextColumn, 1);
    // Init has to come first: it fills the global functionText that the next line prints.
    variantTable[k](Init, 0, 0);
    printSearchLine(k, functionText);
    std::printf("%s\n", screenLine(1).c_str());
  }
}

std::vector<int> matchingEntries(const char* query) {
  std::vector<int> entries;
  for (int k = 0; k < kVariantCount; ++k)
    if (formulaHolds(k, query)) entries.push_back(k);
  return entries;
}

// Returns the exit status for a usage error, so a command can report and leave in one statement. A
// search without matches gives 1 instead.
int usageError(const std::string& message) {
  std::fprintf(stderr, "serieslab: %s (see 'serieslab --help')\n", message.c_str());
  return 2;
}

// Reads an entry number: an integer from 0 to 55 and nothing else.
bool parseEntry(std::string_view text, int* entry) {
  // Without this test an empty argument would skip the loop and pass as entry 0.
  if (text.empty()) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // For "56", value is 5 and then 56, which is refused at once; "007" is accepted as 7. On
    // refusal *entry keeps its old value.
    if (value >= kVariantCount) return false;  // also keeps value from overflowing
  }
  if (value >= kVariantCount) return false;
  *entry = value;
  return true;
}

int tableCommand(const std::vector<std::string_view>& args) {
  if (args.empty()) return usageError("table needs an entry number from 0 to 55, or 'all'");
  bool withTerms = false;
  // Options are checked before the entry number, and only after it: in "table --terms 5" the 5 is
  // reported as an unknown option.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--terms")
      return usageError("unknown option for table: '" + std::string(args[i]) + "'");
    withTerms = true;
  }
  if (args[0] == "all") {
    for (int k = 0; k < kVariantCount; ++k) {
      if (k > 0) std::printf("\n");
      printTable(k, withTerms);
    }
    return 0;
  }
  int k = 0;
  if (!parseEntry(args[0], &k))
    return usageError("no entry '" + std::string(args[0]) + "': entries are numbered 0 to 55");
  printTable(k, withTerms);
  return 0;
}

int searchCommand(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usageError("search needs one word");
  const std::string query(args[0]);
  const std::vector<int> entries = matchingEntries(query.c_str());
  if (entries.empty()) {
    const std::string message = cp866ToUtf8(toConsoleText(kNothingFound.c_str()));
    // The query is an argument and not part of the format, so a percent sign in it prints as
    // typed. The message goes to stderr, leaving stdout empty for scripts.
    std::fprintf(stderr, message.c_str(), query.c_str());
    std::fprintf(stderr, "\n");
    return 1;
  }
  printSearchLines(entries);
  return 0;
}

// check K [FILE] [--json]: FILE absent or "-" reads standard input.
int checkCommand(const std::vector<std::string_view>& args) {
  bool json = false;
  std::vector<std::string_view> operands;
  for (std::string_view arg : args) {
    if (arg == "--json")
      json = true;
    else if (arg.size() > 1 && arg[0] == '-')
      return usageError("unknown option for check: '" + std::string(arg) + "'");
    else
      operands.push_back(arg);
  }
  if (operands.empty() || operands.size() > 2)
    return usageError("check needs an entry number from 0 to 55 and at most one file");
  int k = 0;
  if (!parseEntry(operands[0], &k))
    return usageError("no entry '" + std::string(operands[0]) + "': entries are numbered 0 to 55");
  // An absent file is passed on as an empty name, while "-" reaches runCheck unchanged, since the
  // length test above lets it through as an operand.
  return runCheck(k, operands.size() == 2 ? std::string(operands[1]) : std::string(), json);
}

int listCommand(const std::vector<std::string_view>& args) {
  if (!args.empty()) return usageError("list takes no arguments");
  std::vector<int> all(kVariantCount);
  for (int k = 0; k < kVariantCount; ++k) all[k] = k;
  printSearchLines(all);
  return 0;
}

}  // namespace

// The caller must make sure that argc is at least 2, because argv[1] is read unconditionally; with
// exactly 2, args is empty.
int runCommandLine(int argc, char** argv) {
  const std::string_view command = argv[1];
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  int status = 0;
  if (command == "--help" || command == "-h") {
    std::fputs(helpText(), stdout);
  } else if (command == "--version") {
    std::fputs(versionText().c_str(), stdout);
  } else if (command == "table") {
    status = tableCommand(args);
  } else if (command == "search") {
    status = searchCommand(args);
  } else if (command == "check") {
    status = checkCommand(args);
  } else if (command == "list") {
    status = listCommand(args);
  } else {
    status = usageError("unknown command '" + std::string(command) + "'");
  }
  // Output is buffered, so a full disk or a closed pipe may show only at the flush; ferror also
  // catches earlier failed writes. Either replaces the command's own status with 2.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "serieslab: cannot write the output\n");
    return 2;
  }
  return status;
}
