// Running a student's program on Windows: not there yet (the Job Object that
// will hold its limits comes next). Until then a program's source is refused
// with a message, and output files are checked as before.
#include "runner.h"
#include "runner_internal.h"

std::string compilerFlags(bool cxx) {
  return cxx ? "-std=gnu++17 -fpermissive" : "-std=gnu11";
}

std::string signalWords(int signal) {
  switch (static_cast<unsigned>(signal)) {
    case 0xC0000094u:
      return "деление на ноль";
    case 0xC0000005u:
      return "обращение к чужой памяти";
    case 0xC00000FDu:
      return "переполнение стека";
    default:
      return "исключение " + std::to_string(static_cast<unsigned>(signal));
  }
}

ProgramRun compileAndRun(const std::string& path, const RunOptions& options) {
  (void)path;
  (void)options;
  ProgramRun run;
  run.end = RunEnd::NotStarted;
  run.problem =
      "на Windows serieslab пока не запускает программы: проверьте то, что она напечатала";
  return run;
}
