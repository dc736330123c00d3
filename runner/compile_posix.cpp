// Compiling a student's program on Linux: the compiler, which reads what the
// student wrote (a `#include "/dev/zero"`, an `.incbin` of a secret), runs as
// the program does: inside bubblewrap where it starts, in a control group of
// its own, under limits, as nobody when we are root.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner_internal.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the compiler to its end, its standard output and error in `output`
// (at most kCompilerOutput bytes).
Compiled runCompiler(Spawn& spawn, const RunGroup& group, std::string* output) {
  Compiled result;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    *output = std::string("не удалось запустить: pipe: ") + std::strerror(errno);
    return result;
  }
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  spawn.input = null;
  spawn.output = pipeEnds[1];
  const pid_t pid = startProcess(spawn, output);
  close(pipeEnds[1]);
  if (null >= 0) close(null);
  if (pid < 0) {
    close(pipeEnds[0]);
    return result;
  }
  registerProcessGroup(pid);
  const Clock::time_point start = Clock::now();
  char buffer[4096];
  while (true) {
    pollfd wanted{pipeEnds[0], POLLIN, 0};
    const double left = kCompileSeconds - secondsSince(start);
    if (left <= 0) {
      result.late = true;
      break;
    }
    if (poll(&wanted, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (output->size() < kCompilerOutput) output->append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  if (result.late) kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  endProcess(pid, group, true, &status);  // anything the compiler left behind
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  judgeCompile(group, *output, signal, &result);
  if (!result.late && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace

void judgeCompile(const RunGroup& group, const std::string& messages, int signal,
                  Compiled* compiled) {
  compiled->memory = group.memoryLimitReached() ||
                     messages.find("out of memory") != std::string::npos ||
                     messages.find("memory exhausted") != std::string::npos;
  compiled->fileSize = messages.find("File size limit") != std::string::npos ||
                       messages.find("No space left on device") != std::string::npos ||
                       signal == SIGXFSZ;
}

std::string compileProblem(const Compiled& compiled, const std::string& messages,
                           const std::string& compiler) {
  if (compiled.memory)
    return "компилятор превысил предел памяти (" + std::to_string(kCompileMemory >> 20) + " МиБ)";
  if (compiled.fileSize)
    return "компилятор превысил предел размера файла (" + std::to_string(kCompileFileSize >> 20) +
           " МиБ)";
  if (compiled.late)
    return "компилятор не закончил работу за " + std::to_string(int(kCompileSeconds)) + " с";
  if (compiled.status == 0) return "";
  return compiled.status < 0 && messages.empty() ? "компилятор " + compiler + " не запустился"
         : messages.rfind("не удалось запустить", 0) == 0 ? messages
                                                          : firstCompilerMessages(messages);
}

// The environment of the compiler: its language as ours, a PATH and a /tmp.
std::vector<std::string> compilerEnvironment() {
  std::vector<std::string> words = {"PATH=/usr/local/bin:/usr/bin:/bin", "TMPDIR=/tmp",
                                    "HOME=/tmp"};
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"})
    if (const char* value = std::getenv(name)) words.push_back(std::string(name) + "=" + value);
  return words;
}

// The compiler's folder where it lies outside the system's (a compiler
// installed in /opt): seen in the sandbox at its own place.
std::vector<SandboxMount> compilerMounts(const std::string& compiler) {
  std::error_code failed;
  const fs::path real = fs::canonical(compiler, failed);
  if (failed) return {};
  const fs::path top = real.parent_path().parent_path();
  for (const char* system : {"/usr", "/bin", "/lib", "/lib64", "/sbin"})
    if (real.string().rfind(std::string(system) + "/", 0) == 0) return {};
  return {{top.string(), top.string(), false}};
}

// Compiles the build folder's program into its bin/program: in the sandbox
// where bubblewrap starts, else as nobody (root) or ourselves; in a control
// group of its own and under its limits. "" when it compiled, else why not.
std::string compileProgram(const std::string& folder, const std::string& compiler,
                           const std::vector<std::string>& arguments, bool* sandboxed) {
  const std::string bwrap = findOnPath("bwrap");
  for (bool inSandbox : {true, false}) {
    if (inSandbox && bwrap.empty()) continue;
    RunGroup group(kCompileMemory, kCompileProcesses);
    Spawn spawn;
    spawn.argv = {compiler};
    spawn.argv.insert(spawn.argv.end(), arguments.begin(), arguments.end());
    int statusPipe[2] = {-1, -1};
    if (inSandbox) {
      if (pipe2(statusPipe, O_CLOEXEC) != 0) continue;
      std::vector<SandboxMount> mounts = {{folder, "/build", false},
                                          {folder + "/bin", "/build/bin", true}};
      for (const SandboxMount& mount : compilerMounts(compiler)) mounts.push_back(mount);
      spawn.argv = sandboxCommand(
          bwrap,
          {mounts, "/build", spawn.argv, kCompileFileSize, kStatusFd, kCompileProcesses, {}});
      spawn.statusFd = statusPipe[1];
    } else {
      spawn.folder = folder;
    }
    spawn.environment = compilerEnvironment();
    spawn.group = &group;
    spawn.processes =
        group.made() || (inSandbox && sandboxLimitsProcesses()) ? 0 : sharedProcessLimit();
    spawn.cpuSeconds = static_cast<rlim_t>(kCompileSeconds);
    spawn.addressSpace = group.made() ? RLIM_INFINITY : kCompileAddressSpace;
    spawn.fileSize = kCompileFileSize;
    std::string messages;
    const Compiled compiled = runCompiler(spawn, group, &messages);
    std::string statusText;
    if (statusPipe[0] >= 0) {
      close(statusPipe[1]);
      char buffer[1024];
      ssize_t got = 0;
      while ((got = read(statusPipe[0], buffer, sizeof buffer)) > 0)
        statusText.append(buffer, static_cast<std::size_t>(got));
      close(statusPipe[0]);
      // bubblewrap that could not start: the compile as where it is missing.
      if (statusText.find("child-pid") == std::string::npos && !compiled.late) continue;
    }
    *sandboxed = inSandbox;
    return compileProblem(compiled, messages, compiler);
  }
  return "компилятор " + compiler + " не запустился";
}

namespace {

// The allocation watch's object for each compiler and language, as its first
// compile made it (none where it failed): one compile for a whole group.
// Each compiler's and language's under a lock of its own, so that a C++
// program waits for nothing but the C++ object's compile.
struct Watch {
  std::mutex lock;
  bool tried = false;
  std::optional<std::string> object;
};
std::mutex watchesLock;
std::map<std::string, std::unique_ptr<Watch>> watches;
constexpr std::size_t kLargestWatch = 1u << 20;

// Compiles the watch alone in the build folder (into its bin, where the
// compiler may write): its object, or none.
std::optional<std::string> compileWatch(const std::string& folder, const std::string& compiler,
                                        bool cxx) {
  const std::string source = "allocation_watch.c";
  const std::string built = std::string("bin/") + kWatchObject;
  std::ofstream(folder + "/" + source, std::ios::binary) << kAllocationWatch;
  const std::vector<std::string> command = watchCompileCommand(compiler, cxx, source, built);
  bool sandboxed = false;
  const bool compiled =
      compileProgram(folder, compiler, {command.begin() + 1, command.end()}, &sandboxed).empty();
  std::string object, reason;
  const bool read = compiled && readRegularFile(folder + "/" + built, kLargestWatch, &object,
                                                &reason) == FileRead::Read;
  std::error_code ignored;
  fs::remove(folder + "/" + source, ignored);
  fs::remove(folder + "/" + built, ignored);
  if (!read) return std::nullopt;
  return object;
}

}  // namespace

bool placeAllocationWatch(const std::string& folder, const std::string& compiler, bool cxx) {
  const std::string key = compiler + (cxx ? " c++" : " c");
  // Compiled under the lock: a group's first programs, compiled at once,
  // wait for the one compile rather than each making its own.
  Watch* watch = nullptr;
  {
    std::lock_guard<std::mutex> lock(watchesLock);
    std::unique_ptr<Watch>& known = watches[key];
    if (!known) known = std::make_unique<Watch>();
    watch = known.get();
  }
  std::lock_guard<std::mutex> lock(watch->lock);
  if (!watch->tried) {
    watch->object = compileWatch(folder, compiler, cxx);
    watch->tried = true;
  }
  if (!watch->object) return false;
  std::ofstream file(folder + "/" + kWatchObject, std::ios::binary);
  file << *watch->object;
  return static_cast<bool>(file.flush());
}
