// Compiling and running a student's program on Linux: the compiler and the
// program each inside bubblewrap (where it starts), in a control group of
// their own (where one can be made) and under resource limits, as nobody when
// we are root; the program's output read from a pseudo-terminal so that the
// C runtime line-buffers it as on a console.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "runner.h"
#include "runner_internal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Commands a console program calls through system() that mean nothing here.
constexpr const char* kStandInCommands[] = {"pause", "cls", "chcp"};
// How long the output is waited for after the program's end.
constexpr int kTerminalDrainMs = 200;

// Whether nobody can reach the folder (we are root): a root's private
// TMPDIR is no place for the program's files.
bool nobodyReaches(const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0) return false;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private folder (0700) for one program, its user's alone: removed with
// everything in it, also when the check is interrupted.
struct BuildFolder {
  std::string path;
  BuildFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (getuid() == 0 && !nobodyReaches(base)) base = "/tmp";
    std::string pattern = base + "/serieslab-program-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path = pattern;
    registerTemporaryFolder(path);
    for (const char* sub : {"bin", "work"})
      if (mkdir((path + "/" + sub).c_str(), 0700) != 0) failed = true;
    if (getuid() == 0)
      for (const std::string& dir : {path, path + "/bin", path + "/work"})
        if (chown(dir.c_str(), kNobody, kNobody) != 0) failed = true;
  }
  ~BuildFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    forgetTemporaryFolder(path);
  }
  bool failed = false;
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
};

}  // namespace

std::vector<ProgramLimit> programLimits(const RunOptions& options, bool processesLimited) {
  const auto seconds = static_cast<rlim_t>(programCpuSeconds(options));
  std::vector<ProgramLimit> limits = {{RLIMIT_CPU, "cpu", seconds, seconds + 1},
                                      {RLIMIT_AS, "as", kAddressSpace, kAddressSpace},
                                      {RLIMIT_FSIZE, "fsize", kFileSize, kFileSize},
                                      {RLIMIT_NOFILE, "nofile", kProgramFiles, kProgramFiles}};
  if (processesLimited)
    limits.push_back({RLIMIT_NPROC, "nproc", rlim_t{kProgramProcesses}, rlim_t{kProgramProcesses}});
  return limits;
}

// The stand-in commands: each a shell script that does nothing.
bool writeStandInCommands(const std::string& bin) {
  for (const char* name : kStandInCommands) {
    const std::string file = bin + "/" + name;
    std::ofstream(file) << "#!/bin/sh\nexit 0\n";
    if (chmod(file.c_str(), 0755) != 0 ||
        (getuid() == 0 && chown(file.c_str(), kNobody, kNobody) != 0))
      return false;
  }
  return true;
}

// The program's standard input: a sealed copy in memory, which it can read
// but neither write nor grow, whatever it opens it as.
int inputCopy(const std::string& input) {
  const int fd = memfd_create("serieslab-input", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t got = write(fd, input.data() + written, input.size() - written);
    if (got <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(got);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0 ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  // Read-only: the descriptor the program gets.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int reading = open(self.c_str(), O_RDONLY | O_CLOEXEC);
  close(fd);
  return reading;
}

namespace {

// One start of the program (in the sandbox or not) with its output on a
// pseudo-terminal. `sandboxStarted` says whether bubblewrap got as far as
// starting the program.
void runOnTerminal(Spawn& spawn, const std::string& input, const RunOptions& options,
                   ProgramRun* run, bool* sandboxStarted) {
  run->output.clear();
  run->end = RunEnd::NotStarted;
  ProgramTerminal terminal;
  if (!openProgramTerminal(&terminal, &run->problem)) return;
  spawn.input = inputCopy(input);
  // bubblewrap's status, and the allocation watch's mark (never blocking
  // the program, read after it).
  Pipe status, watch;
  const bool sandboxed = spawn.statusFd >= 0;
  if (spawn.input < 0 || (sandboxed && !status.make()) || !watch.make(O_NONBLOCK)) {
    run->problem = std::string("не удалось запустить: ввод программы: ") + std::strerror(errno);
    if (spawn.input >= 0) close(spawn.input);
    return;
  }
  spawn.output = terminal.terminal;
  spawn.statusFd = status.ends[1];
  spawn.passed[kWatchFd - 5] = watch.ends[1];
  RunGroup group(kProgramMemory, kProgramProcesses);
  spawn.group = &group;
  spawn.processes =
      group.made() || (sandboxed && sandboxLimitsProcesses()) ? 0 : sharedProcessLimit();
  spawn.cpuSeconds = static_cast<rlim_t>(programCpuSeconds(options));
  spawn.addressSpace = kAddressSpace;
  spawn.fileSize = kFileSize;
  spawn.openFiles = kProgramFiles;
  const Clock::time_point start = Clock::now();
  const pid_t pid = startProcess(spawn, &run->problem);
  close(terminal.terminal);
  terminal.terminal = -1;
  close(spawn.input);
  watch.closeEnd(1);
  status.closeEnd(1);
  if (pid < 0) return;
  registerProcessGroup(pid);
  watchProgram(pid, terminal.master, watch.ends[0], group, start, options, sandboxed, run);
  *sandboxStarted = readStatus(status.ends[0]).find("child-pid") != std::string::npos;
  status.ends[0] = -1;  // closed by readStatus
}

}  // namespace

bool openProgramTerminal(ProgramTerminal* terminal, std::string* problem) {
  termios raw{};
  cfmakeraw(&raw);
  winsize size{60, 80, 0, 0};
  if (openpty(&terminal->master, &terminal->terminal, nullptr, &raw, &size) != 0) {
    *problem = std::string("нет псевдотерминала: ") + std::strerror(errno);
    return false;
  }
  fcntl(terminal->master, F_SETFD, FD_CLOEXEC);
  fcntl(terminal->terminal, F_SETFD, FD_CLOEXEC);  // the child's copies on 1 and 2 stay open
  return true;
}

void ProgramTerminal::close() {
  for (int* fd : {&master, &terminal}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

std::string readStatus(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[1024];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

void watchProgram(pid_t pid, int master, int watch, const RunGroup& group,
                  std::chrono::steady_clock::time_point start, const RunOptions& options,
                  bool sandboxed, ProgramRun* run) {
  bool exited = false;
  int status = 0;
  rusage usage{};
  run->end = RunEnd::Exited;
  char buffer[8192];
  Clock::time_point exitedAt{};
  // Readable at the process's end, so that the end is seen at once (where
  // the kernel has it; else every 20 ms).
  const int ending = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // Whether the terminal is closed: the program closed it (or, in one
  // sandbox with its compiler, ended) while the sandbox lives on.
  bool closed = false;
  while (true) {
    if (!exited) {
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      exited = done == pid;
      if (exited) exitedAt = Clock::now();
    }
    // After the end only a moment's drain, whatever still writes to the
    // terminal (a child the program left behind, where there is no sandbox).
    if (exited && (closed || secondsSince(exitedAt) * 1000 > kTerminalDrainMs)) break;
    const double left = options.timeLimit - secondsSince(start);
    if (!exited && left <= 0) {
      run->end = RunEnd::TimedOut;
      break;
    }
    pollfd wanted[2] = {{closed ? -1 : master, POLLIN, 0}, {exited ? -1 : ending, POLLIN, 0}};
    // After the end, only what is left in the terminal is read: the terminal
    // hands on the last writes a moment after them, and says it is closed
    // (EIO) once they are read, unless something the program started still
    // holds it.
    const int wait = exited        ? kTerminalDrainMs
                     : ending >= 0 ? static_cast<int>(left * 1000 + 1)
                                   : static_cast<int>(std::min(left * 1000 + 1, 20.0));
    const int ready = poll(wanted, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (exited) break;
      continue;
    }
    if (wanted[0].revents == 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      closed = true;
      continue;
    }
    const std::size_t room = options.outputLimit - run->output.size();
    run->output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) > room) {
      run->end = RunEnd::OutputLimit;
      break;
    }
  }
  if (ending >= 0) close(ending);
  // Nothing the program started outlives the check.
  endProcess(pid, group, exited, &status, &usage);
  run->seconds = secondsSince(start);
  run->peakMebibytes = group.peakMebibytes();
  if (!group.made()) run->ungroupedReason = group.reason();
  // Where no control group counts it, the kernel's own count for a run that
  // ended by itself: the largest resident set of the process and of those it
  // waited for. Not through bubblewrap, which passes on its program's end
  // without waiting for the process that did (its count would be its own).
  if (run->peakMebibytes < 0 && run->end == RunEnd::Exited && !sandboxed)
    run->peakMebibytes = static_cast<double>(usage.ru_maxrss) / 1024;
  run->allocationFailed = watch >= 0 && read(watch, buffer, sizeof buffer) > 0;
  if (run->end != RunEnd::Exited) return;
  // bubblewrap passes on a signal's end as 128 + the signal's number.
  int signal = 0;
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    run->exitCode = WEXITSTATUS(status);
    if (sandboxed) signal = sandboxSignal(run->exitCode);
  }
  run->signal = signal;
  if (group.memoryLimitReached()) {
    run->end = RunEnd::MemoryLimit;
    run->memoryLimitMebibytes = kProgramMemory >> 20;
  } else if (signal == SIGXCPU) {
    run->end = RunEnd::CpuLimit;
  } else if (signal == SIGXFSZ) {
    run->end = RunEnd::FileSizeLimit;
  } else if (signal != 0 && run->allocationFailed) {
    // A crash after the allocator refused it memory at its address-space
    // limit: the limit's, as its own failure tells, not the signal.
    run->end = RunEnd::MemoryLimit;
    run->memoryLimitMebibytes = kAddressSpace >> 20;
  } else if (signal != 0) {
    run->end = RunEnd::Signalled;
  }
}

std::string findOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

namespace {

// Linux's part: the folder removed also on an interruption, the compiler and
// the program each in bubblewrap where it starts, else as nobody (root) or
// ourselves.
class PosixRun : public RunPlatform {
 public:
  std::string makeFolder(std::string* problem) override {
    watchInterruptions();
    folder_.emplace();
    if (folder_->path.empty() || folder_->failed) {
      *problem = std::string("не удаётся создать временную папку: ") + std::strerror(errno);
      return "";
    }
    return folder_->path;
  }

  CompileFiles compileFiles(const std::string& source, const std::string&) override {
    // Paths inside the build folder, the same in the sandbox and out of it.
    cxx_ = isCxxSource(source);
    return {"include",     "headers", fs::path(source).filename().string(),
            "bin/program", false,     kWatchObject};
  }

  void compileThenRun(const std::vector<std::string>& command, const std::string& input,
                      const RunOptions& options, ProgramRun* run) override {
    if (compileAndRunInOneSandbox(folder_->path, withWatch(command), input, options, run)) return;
    RunPlatform::compileThenRun(command, input, options, run);
    // A program that did not compile was still compiled in the sandbox.
    if (run->end == RunEnd::NotCompiled) run->sandboxed = compiledInSandbox_;
  }

  std::string compile(const std::vector<std::string>& command) override {
    const std::vector<std::string> prepared = withWatch(command);
    return compileProgram(folder_->path, prepared[0], {prepared.begin() + 1, prepared.end()},
                          &compiledInSandbox_);
  }

  void run(const std::string& input, const RunOptions& options, ProgramRun* run) override {
    const std::string bin = folder_->path + "/bin";
    if (!writeStandInCommands(bin)) {
      run->end = RunEnd::NotStarted;
      run->problem = "не удаётся записать во временную папку " + folder_->path;
      return;
    }
    const std::string bwrap = findOnPath("bwrap");
    if (!bwrap.empty()) {
      Spawn sandboxed;
      sandboxed.argv = sandboxCommand(bwrap, {{{bin, "/program", false}},
                                              "/home/student",
                                              {"/program/program"},
                                              kFileSize,
                                              kStatusFd,
                                              kProgramProcesses,
                                              {}});
      sandboxed.environment = {"PATH=/program:/usr/bin:/bin", "HOME=/home/student", "TERM=dumb"};
      sandboxed.statusFd = kStatusFd;
      bool started = false;
      runOnTerminal(sandboxed, input, options, run, &started);
      if (started) {
        run->sandboxed = true;
        return;
      }
      std::string said = run->output.substr(0, 200);
      while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())))
        said.pop_back();
      run->unsandboxedReason = "bubblewrap не запустился: " + said;
    } else {
      run->unsandboxedReason = "bubblewrap (bwrap) не установлен";
    }
    const std::string work = folder_->path + "/work";
    Spawn plain;
    plain.argv = {bin + "/program"};
    plain.environment = {"PATH=" + bin + ":/usr/bin:/bin", "HOME=" + work, "TERM=dumb"};
    plain.folder = work;
    bool started = false;
    runOnTerminal(plain, input, options, run, &started);
  }

 private:
  // The command with the allocation watch's object in the build folder, or
  // without it where this compiler does not build it.
  std::vector<std::string> withWatch(const std::vector<std::string>& command) const {
    std::vector<std::string> prepared = command;
    const auto watch = std::find(prepared.begin() + 1, prepared.end(), std::string(kWatchObject));
    if (watch != prepared.end() && !placeAllocationWatch(folder_->path, command[0], cxx_))
      prepared.erase(watch);
    return prepared;
  }

  std::optional<BuildFolder> folder_;
  bool cxx_ = false;
  bool compiledInSandbox_ = false;
};

}  // namespace

std::unique_ptr<RunPlatform> makeRunPlatform() {
  return std::make_unique<PosixRun>();
}
