// The command-line mode: tables, searches and the catalogue as plain UTF-8
// text for scripts. Every line is drawn on the in-memory screen by the same
// code the interactive program uses and read back from it, so the two always
// agree.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "check.h"
#include "cli_internal.h"
#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "text.h"

int usageError(const std::string& message) {
  writeText(stderr, "serieslab: " + message + " (см. serieslab --help)\n");
  return 2;
}

// A word from the command line as a message shows it.
bool parseEntry(std::string_view text, int* entry) {
  if (text.empty()) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value >= kVariantCount) return false;  // also keeps value from overflowing
  }
  if (value >= kVariantCount) return false;
  *entry = value;
  return true;
}

int noEntry(std::string_view word) {
  return usageError("варианта " + shown(word) + " нет: варианты пронумерованы от 0 до 55");
}

bool writeOutputFile(const std::string& path, const std::string& bytes) {
  std::string error;
  if (replaceFile(path, bytes, &error)) return true;
  writeText(stderr, "serieslab: не удаётся записать " + shown(path) + ": " + error + "\n");
  return false;
}

bool Arguments::has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

const std::string_view* Arguments::value(std::string_view option) const {
  for (const auto& [name, given] : values)
    if (name == option) return &given;
  return nullptr;
}

namespace {

constexpr int kTextColumn = 14;

// Code page 866 to UTF-8 a byte at a time, from one conversion of all 128
// bytes past ASCII: the tables are thousands of lines, most of them ASCII.
class Cp866Lines {
 public:
  Cp866Lines() {
    std::string upper;
    for (int b = 0x80; b < 0x100; ++b) upper.push_back(static_cast<char>(b));
    const std::string utf8 = cp866ToUtf8(upper);
    std::size_t at = 0;
    for (std::string& character : utf8_) {
      std::size_t end = at + 1;
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
      character = utf8.substr(at, end - at);
      at = end;
    }
  }

  // Writes row `row` (1-based) of a screen from `column` on, without
  // trailing blanks, in UTF-8, into `text`, which holds kLineCapacity bytes;
  // returns the length.
  std::size_t rowText(const Screen& screen, int row, int column, char* text) const {
    const ScreenCell* cells = screen.cells[row - 1];
    int end = kScreenColumns;
    while (end >= column && cells[end - 1].ch == ' ') --end;
    std::size_t length = 0;
    for (int c = column - 1; c < end; ++c) {
      const unsigned char b = cells[c].ch;
      if (b < 0x80) {
        text[length++] = static_cast<char>(b);
      } else {
        const std::string& character = utf8_[b - 0x80];
        std::memcpy(text + length, character.data(), character.size());
        length += character.size();
      }
    }
    return length;
  }

  static constexpr std::size_t kLineCapacity = 4 * kScreenColumns;

 private:
  std::string utf8_[128];
};

// Prints row `row` of the screen from the text column on, without trailing
// blanks, in UTF-8, and `suffix`, as one line.
void printScreenLine(const Screen& screen, int row, std::string_view suffix = {}) {
  static const Cp866Lines lines;
  char text[Cp866Lines::kLineCapacity + 1];
  std::size_t length = lines.rowText(screen, row, kTextColumn, text);
  if (!suffix.empty()) {
    writeText(stdout, std::string(text, length).append(suffix).append("\n"));
    return;
  }
  text[length++] = '\n';
  writeText(stdout, std::string_view(text, length));
}

// Drawn on `screen`, reset first, as the program draws it, from the row where
// the program draws it, and read back from there: no more of the screen than
// the table needs is read. A table longer than the screen (a course's, of
// many rows) is drawn a screenful of rows at a time.
void printTable(Screen& screen, const ValueTable& table, bool withTerms) {
  screen.reset();
  int row = kFirstOutputRow;
  int firstRow = row;
  // The heading and the parameter line take four rows above the first data
  // row; a line end on the screen's last row would scroll the screen.
  const auto fitting = static_cast<std::size_t>(kScreenRows - (firstRow + 4));
  drawValueTable(screen, &row, table, fitting);
  std::size_t done = std::min(fitting, table.rows.size());
  int firstDataRow = row - static_cast<int>(done);
  std::size_t shownFrom = 0;
  for (;;) {
    for (int r = firstRow; r < row; ++r) {
      if (withTerms && r >= firstDataRow)
        printScreenLine(
            screen, r,
            "  terms=" + std::to_string(table.rows[shownFrom + (r - firstDataRow)].seTerms));
      else
        printScreenLine(screen, r);
    }
    if (done == table.rows.size()) return;
    screen.reset();
    row = firstRow = firstDataRow = 1;
    shownFrom = done;
    const std::size_t next =
        std::min(done + static_cast<std::size_t>(kScreenRows - 1), table.rows.size());
    drawValueRows(screen, &row, table, done, next);
    done = next;
  }
}

void printSearchLines(const std::vector<int>& entries) {
  Screen screen;
  for (int k : entries) {
    screen.reset();
    screen.moveTo(kTextColumn, 1);
    printSearchLine(screen, k, catalogueEntry(k).text);
    printScreenLine(screen, 1);
  }
}

// One command: its name, the options it takes (alone, or with the word after
// them as their value) and what it does.
struct Command {
  std::string_view name;
  std::vector<std::string_view> options;
  int (*run)(const Arguments&);
  std::vector<std::string_view> valued = {};
  bool tableOptions = false;  // takes --course and the parameter options as well
};

// Splits args for `command`; an option the command does not take is a usage
// error, reported here (false).
bool splitArguments(const Command& command, const std::vector<std::string_view>& args,
                    Arguments* split) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      split->operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (std::find(command.valued.begin(), command.valued.end(), arg) !=
                   command.valued.end() ||
               (command.tableOptions && std::find(tableOptions().begin(), tableOptions().end(),
                                                  arg) != tableOptions().end())) {
      if (i + 1 == args.size()) {
        usageError("после " + std::string(arg) + " нужно значение");
        return false;
      }
      split->values.emplace_back(arg, args[++i]);
    } else if (std::find(command.options.begin(), command.options.end(), arg) !=
               command.options.end()) {
      split->options.push_back(arg);
    } else {
      usageError("у команды " + std::string(command.name) + " нет параметра " + shown(arg));
      return false;
    }
  }
  return true;
}

// Whether standard output still takes what is written to it: after the first
// failed write there is no point in computing more.
bool outputWorks() {
  return std::ferror(stdout) == 0;
}

int tableCommand(const Arguments& args) {
  if (args.operands.size() != 1)
    return usageError("table ждёт один номер варианта от 0 до 55 или all");
  const bool withTerms = args.has("--terms");
  const std::string_view which = args.operands[0];
  if (which != "all" || parameterOptionsGiven(args)) {
    if (which == "all")
      return usageError(
          "параметры курса (--course, --a, --b, --rows, --n, --n0, --e) — для "
          "одного варианта, а не для all");
    TableChoice choice;
    ValueTable table;
    if (!chooseTable(args, which, &choice) || !computeChosenTable(choice, &table)) return 2;
    if (args.has("--csv")) {
      printCsv(table);
      return 0;
    }
    Screen screen;
    printTable(screen, table, withTerms);
    return 0;
  }
  if (args.has("--csv")) {
    std::vector<int> entries;
    for (int k = 0; k < kVariantCount; ++k) entries.push_back(k);
    printCsv(entries);
    return 0;
  }
  // One screen for all 56: a screen is 19 KB to clear.
  Screen screen;
  for (int k = 0; k < kVariantCount && outputWorks(); ++k) {
    if (k > 0) std::printf("\n");
    printTable(screen, entryValueTable(k), withTerms);
  }
  return 0;
}

int searchCommand(const Arguments& args) {
  if (args.operands.size() != 1) return usageError("search ждёт одно слово");
  const std::string query(args.operands[0]);
  const std::vector<int> entries = matchingEntries(query.c_str());
  if (entries.empty()) {
    std::string message = cp866ToUtf8(toConsoleText(nothingFoundFormat()));
    message.replace(message.find("%s"), 2, printableText(query));
    writeText(stderr, message);
    return 1;
  }
  printSearchLines(entries);
  return 0;
}

int listCommand(const Arguments& args) {
  if (!args.operands.empty()) return usageError("у list нет аргументов");
  std::vector<int> all(kVariantCount);
  for (int k = 0; k < kVariantCount; ++k) all[k] = k;
  printSearchLines(all);
  return 0;
}

const Command kCommands[] = {
    {"table", {"--terms", "--csv"}, tableCommand, {}, true},
    {"terms", {"--double", "--all"}, termsCommand, {"--row"}, true},
    {"plot", {"--error"}, plotCommand, {"--svg"}, true},
    {"search", {}, searchCommand},
    {"check",
     {"--json", "--allow-outside"},
     checkCommand,
     {"--group", "--csv", "--input", "--time-limit", "--compiler", "--jobs", "--template", "--html",
      "--roster", "--worksheet", "--worksheet-out", "--grade", "--grades"},
     true},
    {"list", {}, listCommand},
    {"similar", {"--json"}, similarCommand, {"--threshold", "--template", "--html"}},
};

// --help and --version stand alone.
int aboutCommand(std::string_view option, const std::vector<std::string_view>& args) {
  if (!args.empty()) return usageError("у " + std::string(option) + " нет аргументов");
  // Through writeText, as every other text: a Windows console window shows
  // UTF-8 bytes as the characters of its own code page.
  // --help fits the terminal's width; in a file or a pipe, 80 columns. A line
  // keeps off the last column, which makes some terminals wrap.
  const StandardOutput out = describeStandardOutput();
  const int columns = (out.terminal ? out.columns : 80) - 1;
  writeText(stdout, option == "--version" ? versionText() : helpText(columns));
  return 0;
}

}  // namespace

bool isCommandName(std::string_view word) {
  if (word == "--help" || word == "-h" || word == "--version") return true;
  for (const Command& command : kCommands)
    if (command.name == word) return true;
  return false;
}

namespace {

int runCommand(std::string_view name, const std::vector<std::string_view>& args) {
  if (name == "--help" || name == "-h" || name == "--version") return aboutCommand(name, args);
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    Arguments split;
    if (!splitArguments(command, args, &split)) return 2;
    return command.run(split);
  }
  return usageError("нет команды " + shown(name));
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  const int status = runCommand(argv[1], std::vector<std::string_view>(argv + 2, argv + argc));
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    writeText(stderr, "serieslab: не удаётся записать вывод\n");
    return 2;
  }
  return status;
}
