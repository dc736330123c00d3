// A student's program in, what it printed out: the compiler chosen and run,
// the program run in a sandbox with limits (bubblewrap on Linux, a Job Object
// on Windows) and its output read from a pseudo-terminal, and the end of the
// run told in words. The only library that starts processes.
#pragma once

#include <string>
#include <string_view>

// Whether a file name is a program's source: it ends in .c, .cpp, .cc or .cxx.
bool isProgramSource(std::string_view path);

// The entry's parameters, for a program that asks for them.
struct EntryAnswers {
  bool known = false;
  float a = 0, b = 0, E = 0;
  int N = 0;
};

struct RunOptions {
  // The compilers for C and for C++: a name looked up on PATH, or a path;
  // "" for the first of the usual ones found.
  std::string cCompiler;
  std::string cxxCompiler;
  std::string input;  // the program's standard input
  // Without an input, what a program that asks is answered: the entry's
  // parameters in the order it reads them.
  EntryAnswers answers;
  double timeLimit = 10;               // seconds of wall-clock time
  std::size_t outputLimit = 1u << 20;  // bytes of output read at most
};

// How a run ended.
enum class RunEnd {
  NotCompiled,    // the compiler refused it, or there is none (`problem` says)
  NotStarted,     // the program could not be started (`problem` says)
  Exited,         // it ended by itself (`exitCode`)
  Signalled,      // a signal or an exception ended it (`signal`)
  TimedOut,       // the wall-clock limit passed
  CpuLimit,       // its processor time ran out
  OutputLimit,    // it printed more than outputLimit bytes
  FileSizeLimit,  // it wrote a file past the size limit
  MemoryLimit,    // it met its memory limit: the kernel ended it there (its control
                  // group's count), or an allocation failed there and then it crashed
};

// Each end of a run in words: for scripts (JSON, CSV), for a spreadsheet,
// and the verdict a judge would give.
struct RunEndNames {
  RunEnd end;
  const char* word;
  const char* russian;
  const char* verdict;
};
inline constexpr RunEndNames kRunEndNames[] = {
    {RunEnd::NotCompiled, "compile-error", "не компилируется", "ошибка компиляции"},
    {RunEnd::NotStarted, "not-started", "не запустилась", "не запущена"},
    {RunEnd::Exited, "exited", "закончилась", "выполнена"},
    {RunEnd::Signalled, "crash", "завершилась аварийно", "ошибка выполнения"},
    {RunEnd::TimedOut, "timeout", "не закончилась вовремя", "превышено время"},
    {RunEnd::CpuLimit, "cpu-limit", "предел процессорного времени", "превышено время"},
    {RunEnd::OutputLimit, "output-limit", "предел вывода", "слишком большой вывод"},
    {RunEnd::FileSizeLimit, "file-size-limit", "предел размера файла", "ошибка выполнения"},
    {RunEnd::MemoryLimit, "memory-limit", "предел памяти", "превышен предел памяти"},
};
const RunEndNames& runEndNames(RunEnd end);

struct ProgramRun {
  RunEnd end = RunEnd::NotStarted;
  std::string compiler;  // the compiler used
  std::string problem;   // the compiler's first messages, or why nothing ran
  std::string output;    // what it printed (standard output and error)
  int exitCode = 0;
  int signal = 0;  // a POSIX signal number, or a Windows exception code
  bool sandboxed = false;
  std::string unsandboxedReason;  // why it ran without the sandbox
  // Why no control group counted its memory and processes together (only
  // each process's limits then), "" where one did or the platform has none.
  std::string ungroupedReason;
  double seconds = 0;
  std::string typed;          // what was typed for it ("a=-0.7 b=0.9 E=0.01 N=35"), if anything
  double peakMebibytes = -1;  // the most memory its processes held; negative where unknown
  // Whether an allocation of its failed under its memory limit (the
  // allocator's own failure, as the allocation watch built into it tells).
  bool allocationFailed = false;
  double memoryLimitMebibytes = 0;  // with MemoryLimit, the limit it met; 0 where not said
};

// Compiles the source at path and runs it; `output` holds whatever it printed
// before it ended.
ProgramRun compileAndRun(const std::string& path, const RunOptions& options);

// Whether the run ended normally: compiled, started, and ended by itself.
bool runEndedNormally(const ProgramRun& run);

// The run's end in the report's words: the verdict, the time and memory
// used, then "программа закончилась с кодом 0", "программа не закончилась
// за 10 с", "программа завершилась аварийно: деление на ноль"... with
// `where` (what the end means for its table, the check's words) after an
// end of time, and, for a run outside the sandbox, "без песочницы" and why:
// "выполнена (0.05 с, 1.9 МиБ): программа закончилась с кодом 0 (в
// песочнице)".
std::string runOutcomeText(const ProgramRun& run, const RunOptions& options,
                           const std::string& where = "");

// A folder of the caller's own (a download's copies of its students' answers)
// that SIGINT, SIGTERM or SIGHUP removes with the runner's own folders when it
// ends the check, until it is kept again. On Windows nothing: Ctrl-C ends the
// process there, and its job objects with it.
void removeOnInterruption(const std::string& folder);
void keepOnInterruption(const std::string& folder);
