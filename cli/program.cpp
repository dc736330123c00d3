// The entry point: the command-line mode when there are arguments, else the
// interactive program on the user's terminal (with --course FILE, the
// course's); a lone argument that names a file is a file dropped on the
// program, to be checked.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_internal.h"
#include "console.h"
#include "frontend.h"
#include "text.h"

namespace {

int runInteractive(const ScreenCourse* course = nullptr) {
  if (!standardStreamsAreTerminal()) {
    writeText(stderr,
              "serieslab: программе нужен терминал; команды без него — в serieslab --help\n");
    return 2;
  }
  std::string reason;
  if (!openTerminal(&reason)) {
    writeText(stderr, "serieslab: не удаётся открыть терминал: " + reason +
                          "; команды без него — в serieslab --help\n");
    return 2;
  }
  const int status = mainLoop(course);
  closeTerminal();
  const int stop = terminalStopSignal();
  return stop != 0 ? 128 + stop : status;
}

// Whether a lone argument names a file rather than a command: the way Windows
// users open things, dragging a file onto the program or "Open with".
bool isDroppedFile(const std::string& argument) {
  if (argument.empty() || argument[0] == '-' || isCommandName(argument)) return false;
  std::error_code error;
  const std::filesystem::path path(std::u8string(argument.begin(), argument.end()));
  return std::filesystem::is_regular_file(path, error);
}

// Reads the variant's number for a dropped file from the keyboard; false at
// the end of input.
bool askVariant(std::string* number) {
  for (;;) {
    writeText(stdout, "Введите номер варианта (от 0 до 55) и нажмите Enter: ");
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
    std::string word(line);
    word.erase(word.find_last_not_of(" \t\r\n") + 1);
    word.erase(0, word.find_first_not_of(" \t"));
    int k = 0;
    if (parseEntry(word, &k)) {
      *number = word;
      return true;
    }
    writeText(stdout, "Варианта " + shown(word) + " нет: варианты пронумерованы от 0 до 55.\n");
  }
}

// A file dropped on the program: asks for the variant, checks the file and
// waits for a key, so that the window, which closes with the program, can be
// read.
int checkDroppedFile(const std::string& path) {
  writeText(stdout, "Проверка файла " + shown(path) + "\n");
  std::string number;
  int status = 2;
  if (askVariant(&number)) {
    Arguments args;
    args.operands = {number, path};
    status = checkCommand(args);
  }
  std::fflush(stdout);
  waitBeforeClosing();
  return status;
}

// serieslab --course FILE: the screen program, whose "2" shows the course's
// variants. The course file is read, and refused with its line and field,
// before the screen opens.
int runCourseScreen(const std::vector<std::string>& arguments) {
  if (arguments.size() != 3)
    return usageError(arguments.size() == 2 ? "после --course нужно значение"
                                            : "лишний аргумент " + shown(arguments[3]) +
                                                  ": экран курса запускается как serieslab "
                                                  "--course ФАЙЛ");
  Arguments args;
  args.values.emplace_back("--course", arguments[2]);
  CourseSetting setting;
  if (!courseSetting(args, &setting)) return 2;
  ScreenCourse course;
  for (const CourseVariant& v : setting.course.variants)
    course.variants.push_back({v.variant, v.entry, variantParams(setting.course, v)});
  return runInteractive(&course);
}

}  // namespace

int runSerieslab(int argc, char** argv) {
  if (argc > 1) {
    // Arguments in UTF-8 on every platform, as the rest of the program speaks.
    std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() == 2 && isDroppedFile(arguments[1])) return checkDroppedFile(arguments[1]);
    if (arguments[1] == "--course") return runCourseScreen(arguments);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    return runCommandLine(static_cast<int>(pointers.size()), pointers.data());
  }
  return runInteractive();
}
