// Compiling and running a student's program on Linux: the compiler found on
// PATH and run as ourselves (it runs none of the student's code), the program
// inside bubblewrap with resource limits, its output read from a
// pseudo-terminal so that the C runtime line-buffers it as on a console.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "runner.h"
#include "runner_internal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Who runs the program when we are root: nobody.
constexpr uid_t kNobody = 65534;
// Limits of the program beyond the wall clock.
constexpr rlim_t kAddressSpace = 256u << 20;
constexpr rlim_t kFileSize = 16u << 20;
// Processes besides those its user already has: bubblewrap's two and a few.
constexpr rlim_t kExtraProcesses = 16;
// The compiler's own limits.
constexpr double kCompileSeconds = 60;
constexpr std::size_t kCompilerOutput = 64u << 10;
// Commands a console program calls through system() that mean nothing here.
constexpr const char* kStandInCommands[] = {"pause", "cls", "chcp"};
// The descriptor on which bubblewrap says that it started the program.
constexpr int kStatusFd = 3;
// How long the output is waited for after the program's end.
constexpr int kTerminalDrainMs = 200;

// A private folder for one program, removed with everything in it.
struct BuildFolder {
  std::string path;
  BuildFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/serieslab-program-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~BuildFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Closes every descriptor from `first` on, in a child before exec.
void closeDescriptorsFrom(int first) {
  // One call where the kernel has it; else one call a descriptor, which with
  // a high limit costs thousands of calls before every compile and run.
  if (close_range(static_cast<unsigned>(first), ~0u, 0) == 0) return;
  const long most = sysconf(_SC_OPEN_MAX);
  for (int fd = first; fd < (most > 0 && most < 65536 ? most : 65536); ++fd) close(fd);
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> result;
  for (std::string& word : words) result.push_back(word.data());
  result.push_back(nullptr);
  return result;
}

// How many processes (threads) the user has now.
rlim_t processesOf(uid_t uid) {
  rlim_t count = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 1024;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    struct stat info {};
    const std::string dir = std::string("/proc/") + entry->d_name;
    if (stat(dir.c_str(), &info) != 0 || info.st_uid != uid) continue;
    std::error_code failed;
    std::size_t threads = 0;
    for (auto it = fs::directory_iterator(dir + "/task", failed);
         !failed && it != fs::directory_iterator(); it.increment(failed))
      ++threads;
    count += threads > 0 ? threads : 1;
  }
  closedir(proc);
  return count;
}

// Runs a command to its end, its standard output and error in `output` (at
// most kCompilerOutput bytes); returns its exit status, or -1 when it could
// not be started or ran past kCompileSeconds.
int runCollecting(std::vector<std::string> argv, std::string* output) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> args = pointers(argv);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // Nothing of another program's run on another thread comes along.
    closeDescriptorsFrom(3);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return -1;
  }
  const Clock::time_point start = Clock::now();
  bool late = false;
  char buffer[4096];
  while (true) {
    pollfd wanted{pipeEnds[0], POLLIN, 0};
    const double left = kCompileSeconds - secondsSince(start);
    if (left <= 0) {
      late = true;
      break;
    }
    if (poll(&wanted, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (output->size() < kCompilerOutput) output->append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (late) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  kill(-pid, SIGKILL);  // anything the compiler left behind
  if (late || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The stand-in commands: each a shell script that does nothing.
bool writeStandInCommands(const std::string& bin) {
  for (const char* name : kStandInCommands) {
    const std::string file = bin + "/" + name;
    std::ofstream(file) << "#!/bin/sh\nexit 0\n";
    if (chmod(file.c_str(), 0755) != 0) return false;
  }
  return true;
}

struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  std::string workingFolder;
  bool sandboxed = false;  // bubblewrap, which reports its state on kStatusFd
};

// In the child: the limits, the user, the descriptors; then exec. Never
// returns.
[[noreturn]] void startChild(Launch& launch, int terminal, int input, int statusFd,
                             rlim_t processes, double timeLimit) {
  const pid_t parent = getppid();
  // Everything that allocates comes before the limits: past the address-space
  // limit an allocation may fail (under the sanitizers, whose mappings
  // already exceed it, it did).
  std::vector<char*> args = pointers(launch.argv);
  std::vector<char*> env = pointers(launch.environment);
  setsid();
  dup2(input, 0);
  dup2(terminal, 1);
  dup2(terminal, 2);
  if (statusFd == kStatusFd)
    fcntl(statusFd, F_SETFD, 0);
  else if (statusFd >= 0)
    dup2(statusFd, kStatusFd);
  closeDescriptorsFrom(statusFd >= 0 ? kStatusFd + 1 : kStatusFd);
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(timeLimit)) + 1;
  const rlimit limits[] = {{cpu, cpu + 1},
                           {kAddressSpace, kAddressSpace},
                           {kFileSize, kFileSize},
                           {processes, processes},
                           {0, 0}};
  const int resources[] = {RLIMIT_CPU, RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_NPROC, RLIMIT_CORE};
  for (std::size_t i = 0; i < std::size(resources); ++i) setrlimit(resources[i], &limits[i]);
  if (getuid() == 0 || geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
  }
  // Killed with the check (changing the user clears this, so it comes after).
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
  if (!launch.workingFolder.empty() && chdir(launch.workingFolder.c_str()) != 0) _exit(126);
  execve(args[0], args.data(), env.data());
  _exit(127);
}

// One start of the program (in the sandbox or not) with its output on a
// pseudo-terminal. `sandboxStarted` says whether bubblewrap got as far as
// starting the program.
void runOnTerminal(Launch& launch, const std::string& inputFile, const RunOptions& options,
                   ProgramRun* run, bool* sandboxStarted) {
  run->output.clear();
  termios raw{};
  cfmakeraw(&raw);
  winsize size{60, 80, 0, 0};
  int master = -1;
  int terminal = -1;
  if (openpty(&master, &terminal, nullptr, &raw, &size) != 0) {
    run->end = RunEnd::NotStarted;
    run->problem = std::string("нет псевдотерминала: ") + std::strerror(errno);
    return;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(terminal, F_SETFD, FD_CLOEXEC);  // the child's copies on 1 and 2 stay open
  const int input = open(inputFile.c_str(), O_RDONLY | O_CLOEXEC);
  int statusPipe[2] = {-1, -1};
  if (launch.sandboxed && pipe2(statusPipe, O_CLOEXEC) != 0) {
    run->end = RunEnd::NotStarted;
    run->problem = std::string("pipe: ") + std::strerror(errno);
    close(master);
    close(terminal);
    if (input >= 0) close(input);
    return;
  }
  const uid_t runner = getuid() == 0 ? kNobody : getuid();
  // Room for the program's few processes, and for those the other checks of
  // a group start meanwhile under the same user, one a core.
  const rlim_t processes =
      processesOf(runner) + kExtraProcesses +
      8 * static_cast<rlim_t>(std::max(1u, std::thread::hardware_concurrency()));
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) startChild(launch, terminal, input, statusPipe[1], processes, options.timeLimit);
  close(terminal);
  if (input >= 0) close(input);
  if (statusPipe[1] >= 0) close(statusPipe[1]);
  if (pid < 0) {
    close(master);
    if (statusPipe[0] >= 0) close(statusPipe[0]);
    run->end = RunEnd::NotStarted;
    run->problem = std::string("fork: ") + std::strerror(errno);
    return;
  }
  bool exited = false;
  bool terminalOpen = true;
  int status = 0;
  run->end = RunEnd::Exited;
  char buffer[8192];
  Clock::time_point exitedAt{};
  while (terminalOpen) {
    if (!exited) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      exited = done == pid;
      if (exited) exitedAt = Clock::now();
    }
    // After the end only a moment's drain, whatever still writes to the
    // terminal (a child the program left behind, where there is no sandbox).
    if (exited && secondsSince(exitedAt) * 1000 > kTerminalDrainMs) break;
    const double left = options.timeLimit - secondsSince(start);
    if (!exited && left <= 0) {
      run->end = RunEnd::TimedOut;
      break;
    }
    pollfd wanted{master, POLLIN, 0};
    // After the end, only what is left in the terminal is read: the terminal
    // hands on the last writes a moment after them, and says it is closed
    // (EIO) once they are read, unless something the program started still
    // holds it.
    const int wait = exited ? kTerminalDrainMs : static_cast<int>(std::min(left * 1000 + 1, 20.0));
    const int ready = poll(&wanted, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (exited) break;
      continue;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      terminalOpen = false;
      break;
    }
    const std::size_t room = options.outputLimit - run->output.size();
    run->output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) > room) {
      run->end = RunEnd::OutputLimit;
      break;
    }
  }
  // Nothing the program started outlives the check: the whole process group
  // (and with bubblewrap its process namespace, which dies with it).
  kill(-pid, SIGKILL);
  if (!exited) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(master);
  run->seconds = secondsSince(start);
  std::string statusText;
  if (statusPipe[0] >= 0) {
    ssize_t got = 0;
    while ((got = read(statusPipe[0], buffer, sizeof buffer)) > 0)
      statusText.append(buffer, static_cast<std::size_t>(got));
    close(statusPipe[0]);
  }
  *sandboxStarted = statusText.find("child-pid") != std::string::npos;
  if (run->end != RunEnd::Exited) return;
  // bubblewrap passes on a signal's end as 128 + the signal's number.
  int signal = 0;
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    run->exitCode = WEXITSTATUS(status);
    if (launch.sandboxed && run->exitCode > 128 && run->exitCode < 128 + 65)
      signal = run->exitCode - 128;
  }
  if (signal == SIGXCPU)
    run->end = RunEnd::CpuLimit;
  else if (signal == SIGXFSZ)
    run->end = RunEnd::FileSizeLimit;
  else if (signal != 0)
    run->end = RunEnd::Signalled;
  run->signal = signal;
}

}  // namespace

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

std::string compilerFlags(bool cxx) {
  return cxx ? "-std=gnu++17 -fpermissive" : "-std=gnu11";
}

ProgramRun compileAndRun(const std::string& path, const RunOptions& options) {
  ProgramRun run;
  run.end = RunEnd::NotCompiled;
  BuildFolder folder;
  if (folder.path.empty()) {
    run.problem = std::string("не удаётся создать временную папку: ") + std::strerror(errno);
    return run;
  }
  const bool cxx = isCxxSource(path);
  run.compiler = chooseCompiler(cxx, options, &run.problem);
  if (run.compiler.empty()) return run;
  const std::string source = writeBuildFolder(folder.path, path, &run.problem);
  if (source.empty()) return run;
  const std::string bin = folder.path + "/bin";
  const std::string work = folder.path + "/work";
  fs::create_directories(bin);
  fs::create_directories(work);
  std::string sourceFolder = fs::u8path(path).parent_path().string();
  if (sourceFolder.empty()) sourceFolder = ".";

  std::vector<std::string> compile = {run.compiler};
  for (const char* flag : {"-w", "-O0", "-o"}) compile.push_back(flag);
  compile.push_back(bin + "/program");
  std::string flags = compilerFlags(cxx);
  for (std::size_t at = 0; at < flags.size();) {
    std::size_t end = flags.find(' ', at);
    if (end == std::string::npos) end = flags.size();
    compile.push_back(flags.substr(at, end - at));
    at = end + 1;
  }
  compile.insert(compile.end(),
                 {"-I", folder.path + "/include", "-iquote", sourceFolder, source, "-lm"});
  std::string messages;
  const int compiled = runCollecting(compile, &messages);
  if (compiled != 0) {
    run.problem = compiled < 0 && messages.empty()
                      ? "компилятор " + run.compiler + " не запустился или не закончил работу"
                      : firstCompilerMessages(messages);
    return run;
  }

  // The program's own folders are for it alone; when we are root it runs as
  // nobody, who must reach them.
  if (!writeStandInCommands(bin)) {
    run.end = RunEnd::NotStarted;
    run.problem = "не удаётся записать во временную папку " + folder.path;
    return run;
  }
  const std::string inputFile = folder.path + "/input";
  std::ofstream(inputFile, std::ios::binary) << options.input;
  chmod(folder.path.c_str(), 0755);
  chmod(inputFile.c_str(), 0644);
  if (getuid() == 0 && chown(work.c_str(), kNobody, kNobody) != 0) {
    run.end = RunEnd::NotStarted;
    run.problem = std::string("не удаётся отдать папку программе: ") + std::strerror(errno);
    return run;
  }

  const std::string bwrap = findOnPath("bwrap");
  if (!bwrap.empty()) {
    Launch sandboxed{sandboxCommand(bwrap, bin, kStatusFd),
                     {"PATH=/program:/usr/bin:/bin", "HOME=/home/student", "TERM=dumb"},
                     "/",
                     true};
    bool started = false;
    runOnTerminal(sandboxed, inputFile, options, &run, &started);
    if (started) {
      run.sandboxed = true;
      return run;
    }
    run.unsandboxedReason = "bubblewrap не запустился: " + run.output.substr(0, 200);
  } else {
    run.unsandboxedReason = "bubblewrap (bwrap) не установлен";
  }
  Launch plain{{bin + "/program"},
               {"PATH=" + bin + ":/usr/bin:/bin", "HOME=" + work, "TERM=dumb"},
               work,
               false};
  bool started = false;
  runOnTerminal(plain, inputFile, options, &run, &started);
  return run;
}
