// What runner.cpp and the platform's backend (runner_posix.cpp,
// runner_windows.cpp) share.
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner.h"

struct StudentHeader {
  const char* name;
  const char* text;
};
// The stand-in headers (conio.h, stdafx.h, tchar.h, windows.h), built in.
extern const StudentHeader kStudentHeaders[];
extern const int kStudentHeaderCount;

// The compiler's limits, on every platform: memory (all its processes
// together; `#include "/dev/zero"` takes gigabytes in seconds), processes,
// the size of a file (an object of a gigabyte's `.skip`), time, messages.
inline constexpr std::size_t kCompileMemory = std::size_t{1} << 30;
inline constexpr int kCompileProcesses = 64;
inline constexpr unsigned long kCompileFileSize = 16ul << 20;
inline constexpr double kCompileSeconds = 60;
inline constexpr std::size_t kCompilerOutput = 64u << 10;

// The program's processor time, on every platform: its wall-clock limit
// rounded up, and a second more.
inline double programCpuSeconds(const RunOptions& options) {
  return std::ceil(options.timeLimit) + 1;
}

// Whether the source is C++ (.cpp, .cc, .cxx) rather than C.
bool isCxxSource(std::string_view path);

// The compilers looked for, in order, when none is chosen: on Windows gcc
// and g++ (MinGW, the IDEs students use), clang, else cl.
#ifdef _WIN32
inline constexpr const char* kCCompilers[] = {"gcc", "clang", "cl"};
inline constexpr const char* kCxxCompilers[] = {"g++", "clang++", "cl"};
#else
inline constexpr const char* kCCompilers[] = {"cc", "gcc", "clang"};
inline constexpr const char* kCxxCompilers[] = {"c++", "g++", "clang++"};
#endif

// A command as the shell finds it: a path as it is, a name in the folders of
// PATH (on Windows with .exe added); "" when there is none.
std::string findOnPath(const std::string& name);

// The compiler for a C or a C++ source: the one the options name, else the
// first of the usual ones found; "" with `error` set when there is none.
std::string chooseCompiler(bool cxx, const RunOptions& options, std::string* error);

// A number as %g prints it: "-0.7", "10".
std::string shortNumber(double value);

// `void main(` made `int main(`: C++ refuses the first, and in C its exit
// status would be whatever was left in a register.
std::string withIntMain(std::string text);

// The files a source includes in quotes that the compiler is not shown:
// anything but a header (.h, .hpp) of the source's own folder, as another
// student's program or a path out of the folder ("petrov.c", "../lab.h").
std::vector<std::string> unseenIncludes(const std::string& text);

// Reads a program's source (or a header beside it) at path: a regular file
// of bounded size, a link only to a file in its own folder. Returns "" with
// `text` set, else why not (also in `error`).
std::string readSourceFile(const std::string& path, std::string* text, std::string* error);

// Writes into the folder `dir` the stand-in headers and the source read from
// `path`, prepared to build as a student's environment builds it: a `void
// main` returns int (so the exit status means something, and C++ accepts it),
// and the compiler's messages name the student's file and lines. Returns the
// copy's path, or "" with `error` set. `text` is the source as read from
// `path`.
std::string writeBuildFolder(const std::string& dir, const std::string& path,
                             const std::string& text, std::string* error);

// What a student would type to the program of `source` that asks for the
// entry's parameters: a, b, E, N (and a step, a row count) in the order its
// reads (scanf, cin >>) name them, by their names or by their prompts. ""
// where it reads nothing, or anything else; `typed` says what ("a=-0.7
// b=0.9 E=0.01 N=35").
std::string answeredInput(const std::string& source, const EntryAnswers& entry, std::string* typed);

// The program's standard input: the one given, else the answers to what the
// program of `source` asks (`typed` set then).
std::string programInput(const std::string& source, const RunOptions& options, std::string* typed);

// Where a compile's files are, as its command names them.
struct CompileFiles {
  std::string include;  // the stand-in headers
  std::string headers;  // the student's own headers
  std::string source;   // the prepared copy of the source
  std::string program;  // the program written
  // Whether the compiler's own headers come before ours (on Windows, where
  // it has windows.h and conio.h of its own; ours serve only where it has
  // none, as stdafx.h).
  bool ownHeadersFirst = false;
  // The allocation watch's object linked into the program (on Linux), ""
  // where there is none.
  std::string watch;
};

// Whether the compiler takes cl's options (cl, clang-cl) rather than gcc's:
// its file name, in either kind of path.
bool takesClOptions(const std::string& compiler);

// The compiler's command line, its name first: the standard, no warnings, no
// optimisation, the stand-in headers and the student's on the include path,
// math; in cl's options for cl.
std::vector<std::string> compileCommand(const std::string& compiler, bool cxx,
                                        const CompileFiles& files);
// The command that compiles the allocation watch's source alone into an
// object, with the program's options (gcc's).
std::vector<std::string> watchCompileCommand(const std::string& compiler, bool cxx,
                                             const std::string& source, const std::string& object);

// The first few error messages of a compiler's output, each with its file
// and line as the compiler gave them.
std::string firstCompilerMessages(const std::string& output);

// A signal (POSIX) or an exception code (Windows) in words: "деление на ноль".
std::string signalWords(int signal);

// What a pseudo console writes, as plain text: the terminal's control
// sequences dropped, its cursor moves within the rows turned into the line
// ends and blanks they stand for. Fed piece by piece, as the output comes.
class ConsoleText {
 public:
  void add(std::string_view bytes, std::string* text);

 private:
  enum class State { Text, Escape, Csi, Osc, OscEscape };
  void take(char c, std::string* text);
  long parameter(std::size_t index, long otherwise) const;
  void sequence(char final, std::string* text);

  State state_ = State::Text;
  std::string parameters_;
  long row_ = 1;
  long column_ = 1;
};

// The platform's part of compiling and running a program, under the one
// outline of compileAndRun: a private folder, the compiler run under its
// limits, the program run under its own with its output read.
class RunPlatform {
 public:
  virtual ~RunPlatform() = default;
  // Makes the build folder, removed with the platform (also when the check
  // is interrupted, where the platform can): its path, or "" with `problem`
  // set.
  virtual std::string makeFolder(std::string* problem) = 0;
  // Where the compile's files are for the copy `source` of the program at
  // `path` in the folder.
  virtual CompileFiles compileFiles(const std::string& source, const std::string& path) = 0;
  // Runs the compile command under the compiler's limits: "" when it
  // compiled, else its first messages or why it did not run.
  virtual std::string compile(const std::vector<std::string>& command) = 0;
  // Runs the compiled program under its limits with `input` as its standard
  // input, and tells in `run` how it ended.
  virtual void run(const std::string& input, const RunOptions& options, ProgramRun* run) = 0;
  // Compiles with the command and, where it compiled, runs the program with
  // `input`: `run->problem` says why it did not compile. By default the one
  // after the other; a platform may do both in one start.
  virtual void compileThenRun(const std::vector<std::string>& command, const std::string& input,
                              const RunOptions& options, ProgramRun* run) {
    run->problem = compile(command);
    if (run->problem.empty()) this->run(input, options, run);
  }
};
// This platform's.
std::unique_ptr<RunPlatform> makeRunPlatform();

// A folder of the machine seen inside the sandbox.
struct SandboxMount {
  std::string from, to;
  bool writable = false;
};
struct SandboxSetup {
  std::vector<SandboxMount> mounts;
  std::string folder;                // the working folder inside
  std::vector<std::string> command;  // what runs inside
  std::size_t tmpfsBytes = 0;        // the size of each tmpfs (/tmp, /dev/shm, the home)
  int statusFd = 3;                  // where bubblewrap says that it started the command
  int processes = 0;                 // the processes the command may have inside, if bounded
  std::vector<std::string> tmpfs;    // more tmpfs of that size, over the mounts
};
// The bubblewrap command line around a command.
std::vector<std::string> sandboxCommand(const std::string& bwrap, const SandboxSetup& setup);
// Whether the sandbox bounds its command's processes for that run alone (a
// process limit inside its own user namespace).
bool sandboxLimitsProcesses();

#ifndef _WIN32
// A control group of one compile or run: its processes' memory, with the
// kernel's buffers and the tmpfs pages they write, and their number bounded
// together, for this run alone. Made in version 1's memory and pids
// hierarchies where they are ours (as root, or delegated), else in the
// unified hierarchy (version 2) under our own group where it can hold
// groups with those controllers (as root, or delegated).
class RunGroup {
 public:
  RunGroup(std::size_t memoryBytes, int processes);
  ~RunGroup();
  RunGroup(const RunGroup&) = delete;
  RunGroup& operator=(const RunGroup&) = delete;
  // Whether the group is there; else `reason` says why not.
  bool made() const { return !memory_.empty(); }
  const std::string& reason() const { return reason_; }
  // Moves the calling process into the group: in a child, before exec (it
  // allocates nothing).
  bool joinFromChild() const;
  // Kills every process in the group, until none is left.
  void killAll() const;
  // Removes the group's folders once its processes are gone.
  void removeFolders() const;
  // Narrows the group's limits to these, for what its processes start next:
  // the peak counted anew (from what the group holds now), the kernel's
  // kills for memory counted from here. False where it
  // could not (in version 2 it is never done: `narrows` says so).
  bool narrow(std::size_t memoryBytes, int processes);
  bool narrows() const;
  // Whether the kernel killed a process of it for its memory limit.
  bool memoryLimitReached() const;
  // The most memory it held, in MiB; negative where unknown.
  double peakMebibytes() const;

 private:
  // Each makes the group or says why not (in `why`), leaving nothing behind.
  bool makeSeparate(const std::string& name, std::size_t memoryBytes, int processes,
                    std::string* why);
  bool makeUnified(const std::string& name, std::size_t memoryBytes, int processes,
                   std::string* why);
  // Writes version 1's limits of memory (with swap and socket buffers) and
  // processes; false, with errno, where one of the first was refused.
  bool limitSeparate(std::size_t memoryBytes, int processes) const;
  void remove();
  // Version 1: the memory and the pids folders. Version 2: memory_ is the
  // one folder, pids_ and pidsProcs_ are empty, kill_ its cgroup.kill where
  // the kernel has one.
  bool unified_ = false;
  std::string memory_, pids_, memoryProcs_, pidsProcs_, kill_, reason_;
  long long oomKillsBefore_ = 0;  // the kernel's kills for memory before the last narrowing
};

// A control group's file written whole (errno set where it could not be),
// and read whole ("" where it could not be).
bool writeGroupFile(const std::string& path, const std::string& text);
std::string readGroupFile(const std::string& path);

// Where the unified hierarchy (version 2) is mounted so that it shows the
// group named by the "0::" line of `cgroups` (/proc/self/cgroup's text):
// from `mountinfo` (/proc/self/mountinfo's text), each such mount's folder
// and the group's folder under it, in the mounts' order.
struct UnifiedMount {
  std::string mount, group;
};
std::vector<UnifiedMount> unifiedMounts(const std::string& cgroups, const std::string& mountinfo);

// Where our own unified group was left for a group of our own beside the
// runs' (it held no other process), back into it, and its controllers as
// they were: at the end of the check.
void restoreOwnControlGroup();
#endif

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/types.h>

// Who runs the compiler and the program when we are root: nobody.
inline constexpr uid_t kNobody = 65534;

// A compiler or a program to start.
struct Spawn {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  std::string folder;                        // its working folder, or
  int folderFd = -1;                         // one opened before it runs as nobody
  int input = -1;                            // its standard input
  int output = -1;                           // its standard output and error
  int statusFd = -1;                         // put on descriptor 3 (bubblewrap's status), or none
  int passed[6] = {-1, -1, -1, -1, -1, -1};  // put on descriptors 5 to 10, or none
  const RunGroup* group = nullptr;
  rlim_t cpuSeconds = RLIM_INFINITY;
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t openFiles = RLIM_INFINITY;  // RLIMIT_NOFILE, where bounded
  rlim_t processes = 0;              // RLIMIT_NPROC, where no control group counts them
};

// Starts it in a session and process group of its own, in its control
// group, under its limits, as nobody when we are root, killed when we die;
// every step checked. Returns its process id, or -1 with `problem` set
// ("не удалось запустить: ...") when any step failed: then nothing ran.
pid_t startProcess(Spawn& spawn, std::string* problem);

// The descriptor on which bubblewrap says that it started its command.
inline constexpr int kStatusFd = 3;
// The descriptor on which the allocation watch built into a student's program
// marks that an allocation failed under the run's limit (the number its
// source, allocation_watch.c, writes to).
inline constexpr int kWatchFd = 5;
// That source, as text.
extern const char kAllocationWatch[];
// The watch's object in a build folder, as the compile command names it.
inline constexpr const char* kWatchObject = "allocation_watch.o";
// Puts the allocation watch's object for programs of this compiler and
// language into the build folder: compiled there the first time (in the
// compiler's sandbox and limits, from allocation_watch.c with the program's
// options), a copy of that after. False where the compiler does not build
// it: the program is then built without.
bool placeAllocationWatch(const std::string& folder, const std::string& compiler, bool cxx);

// The program's limits beyond the wall clock: its memory with all its
// processes and the kernel's buffers (the control group), each process's
// address space, a file's size (and each tmpfs's), its processes.
inline constexpr std::size_t kProgramMemory = 384u << 20;
inline constexpr rlim_t kAddressSpace = 256u << 20;
inline constexpr rlim_t kFileSize = 16u << 20;
inline constexpr int kProgramProcesses = 32;
// The files (sockets and pipes too) each of its processes may hold open: what
// bounds the kernel's buffers behind them where no control group counts them.
inline constexpr rlim_t kProgramFiles = 64;

// The run's limits that each of its processes carries (rlimits): the
// processor time, the address space, a file's size, the open files and,
// where no control group counts them, the processes.
struct ProgramLimit {
  int resource;        // RLIMIT_...
  const char* option;  // prlimit's name of it
  rlim_t soft, hard;
};
std::vector<ProgramLimit> programLimits(const RunOptions& options, bool processesLimited);

// The stand-in commands (pause, cls, chcp) in the folder `bin`, which the
// program finds on its PATH.
bool writeStandInCommands(const std::string& bin);
// The program's standard input: a sealed, read-only copy of `input` in
// memory; -1 where it cannot be made.
int inputCopy(const std::string& input);

// The pseudo-terminal the program writes on, so that the C runtime
// line-buffers its output as on a console.
struct ProgramTerminal {
  int master = -1;
  int terminal = -1;
  void close();
  ProgramTerminal() = default;
  ProgramTerminal(const ProgramTerminal&) = delete;
  ProgramTerminal& operator=(const ProgramTerminal&) = delete;
  ~ProgramTerminal() { close(); }
};

// A pipe (or a socket pair) between the check and a process it starts, each
// end closed with it.
struct Pipe {
  int ends[2] = {-1, -1};
  bool make(int flags = 0);
  bool makeSocket();
  void closeEnd(int which);
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
};

// The signal that ended a process in bubblewrap, which passes it on as an
// exit status of 128 + its number; 0 for any other status.
inline int sandboxSignal(int exitStatus) {
  return exitStatus > 128 && exitStatus < 128 + 65 ? exitStatus - 128 : 0;
}
bool openProgramTerminal(ProgramTerminal* terminal, std::string* problem);
// All a descriptor gives until its end (bubblewrap's status), then closed.
std::string readStatus(int fd);
// Reads the output of the started program `pid` from the terminal's master
// until it ends (or its time or output runs out), ends everything it
// started, and tells in `run` how it ended, the time from `start` and the
// peak memory; `watch`: the allocation watch's pipe (-1: none);
// `sandboxed`: in bubblewrap, which gives a signal's end as 128 + its
// number.
void watchProgram(pid_t pid, int master, int watch, const RunGroup& group,
                  std::chrono::steady_clock::time_point start, const RunOptions& options,
                  bool sandboxed, ProgramRun* run);

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process limit where no control group counts a run's processes: shared
// by all the runs of the user, so with room for the others.
rlim_t sharedProcessLimit();

// Ends the whole of a started process: its process group (and with
// bubblewrap its process namespace, which dies with it) and its control
// group; then reaps it unless it was, with the kernel's count of what it
// used in `usage` where given.
void endProcess(pid_t pid, const RunGroup& group, bool reaped, int* status,
                rusage* usage = nullptr);

// Each compiler process's address space, where no control group counts them
// all.
inline constexpr rlim_t kCompileAddressSpace = 1u << 30;

// How a compile ended.
struct Compiled {
  int status = -1;  // the compiler's exit status, -1 when it did not end so
  bool late = false;
  bool memory = false;    // its control group's memory limit was reached
  bool fileSize = false;  // it wrote a file past its limit, or filled its folder
};
// Whether the compile ended at its memory or file limit, from its control
// group, its messages and the signal that ended it (0: none).
void judgeCompile(const RunGroup& group, const std::string& messages, int signal,
                  Compiled* compiled);
// The compile's end in words: "" when it compiled, else why not.
std::string compileProblem(const Compiled& compiled, const std::string& messages,
                           const std::string& compiler);
// The compiler's environment, and the folders it needs beyond the system's.
std::vector<std::string> compilerEnvironment();
std::vector<SandboxMount> compilerMounts(const std::string& compiler);

// Compiles the build folder's program (`arguments` name its files inside the
// folder) into its bin/program: in the sandbox where bubblewrap starts, else
// as nobody (root) or ourselves; in a control group of its own and under its
// limits; `sandboxed` says whether it ran in the sandbox. "" when it
// compiled, else why not.
std::string compileProgram(const std::string& folder, const std::string& compiler,
                           const std::vector<std::string>& arguments, bool* sandboxed);

// Compiles with `command` in the build folder and runs the program with
// `input`, both in one start of bubblewrap: the compiler under the compile's
// control group and limits, then the program under the run's. `run` tells
// how (`problem` why it did not compile). False, with nothing told, where
// that sandbox did not start.
bool compileAndRunInOneSandbox(const std::string& folder, const std::vector<std::string>& command,
                               const std::string& input, const RunOptions& options,
                               ProgramRun* run);

// SIGINT, SIGTERM and SIGHUP end every compiler and program started and
// remove every temporary folder, then the check: set once, on the first run.
void watchInterruptions();
void registerTemporaryFolder(const std::string& path);
void forgetTemporaryFolder(const std::string& path);
void registerProcessGroup(pid_t pid);
void forgetProcessGroup(pid_t pid);
void registerRunGroup(const RunGroup* group);
void forgetRunGroup(const RunGroup* group);
#endif
