// Compiling and running a student's program in one start of bubblewrap: a
// small shell script inside runs the compiler, tells its end, and waits; the
// check narrows the sandbox's control group from the compile's limits to the
// run's (its peak begun anew), puts bubblewrap's first process under the
// run's limits, and tells the script to go on; the script becomes the
// program under them, with the terminal as its output. One sandbox a program
// rather than two: its start is most of what a group check spends beside the
// compilers.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The descriptors the script finds, beyond 0 (the program's input), 1 and 2
// (the compiler's messages), 3 (bubblewrap's status) and kWatchFd (the
// allocation watch's, 5, which the program keeps). (The shell takes
// descriptors of one digit.)
constexpr int kChannelFd = 6;   // the compiler's exit status, and "run" back
constexpr int kTerminalFd = 7;  // the program's output
static_assert(kWatchFd == 5);

// Where the compiler writes the program: a tmpfs of the sandbox's own over
// the build folder's bin, so that nothing it or the program writes reaches
// the machine's disk.
constexpr const char* kProgramFolder = "/build/bin";

// The script: the compiler is "$@" (without the descriptors of the script's
// own); then, told to go on, it becomes the program under the run's limits.
// Everything in it is ours; the limits are numbers.
std::string driverScript(const RunOptions& options, bool processesLimited) {
  std::string limits;
  for (const ProgramLimit& limit : programLimits(options, processesLimited))
    limits += std::string(" --") + limit.option + "=" +
              std::to_string(static_cast<unsigned long long>(limit.soft)) + ":" +
              std::to_string(static_cast<unsigned long long>(limit.hard));
  return "s=0\n"
         "\"$@\" </dev/null 5>&- 6>&- 7>&- || s=$?\n"
         "echo \"$s\" >&6\n"
         "exec >/dev/null 2>&1\n"
         "IFS= read -r go <&6 || exit 0\n"
         "[ \"$go\" = run ] || exit 0\n"
         "exec 6>&-\n"
         "unset TMPDIR LANG LC_ALL LC_MESSAGES\n"
         "export PATH=/program:/usr/bin:/bin HOME=/home/student TERM=dumb\n"
         "cd /home/student || exit 0\n"
         "exec /usr/bin/prlimit" +
         limits + " -- " + kProgramFolder + "/program >&7 2>&7 7>&-\n";
}

// Puts bubblewrap's first process in the sandbox (which reaps the others,
// and which the program may trace as any process of its user), as its
// status names it, under the run's limits. The kernel lets only a process of
// its user (or one of its user namespace's owner) change them, so under root
// a child of ours as nobody does. False where they could not be set.
bool limitFirstProcess(const std::string& status, const RunOptions& options,
                       bool processesLimited) {
  const std::size_t at = status.find("\"child-pid\":");
  if (at == std::string::npos) return false;
  const pid_t pid = static_cast<pid_t>(std::atol(status.c_str() + at + 12));
  if (pid <= 1) return false;
  const std::vector<ProgramLimit> limits = programLimits(options, processesLimited);
  const auto apply = [&] {
    for (const ProgramLimit& limit : limits) {
      const rlimit value{limit.soft, limit.hard};
      if (prlimit(pid, static_cast<__rlimit_resource>(limit.resource), &value, nullptr) != 0)
        return false;
    }
    return true;
  };
  if (getuid() != 0) return apply();
  const pid_t child = fork();
  if (child == 0) {
    // Only system calls: this is a child of a threaded check.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    _exit(apply() ? 0 : 1);
  }
  if (child < 0) return false;
  int status_ = 0;
  while (waitpid(child, &status_, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

// What a descriptor holds now, without waiting.
std::string availableText(int fd) {
  std::string text;
  char buffer[1024];
  pollfd wanted{fd, POLLIN, 0};
  while (poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN) != 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Reads the compiler's messages and its status until the script has told
// its status (or ended, or the compile's time is up), then the messages
// written before it: the status, -1 where none came. (bubblewrap itself
// holds the messages' pipe open until its end.)
int awaitCompile(int messages, int compiled, std::string* output, bool* late) {
  const Clock::time_point start = Clock::now();
  std::string status;
  bool messagesOpen = true, compiledOpen = true;
  char buffer[4096];
  while (messagesOpen || compiledOpen) {
    const bool told = !status.empty() && status.back() == '\n';
    const double left = kCompileSeconds - secondsSince(start);
    if (left <= 0 && !told) {
      *late = true;
      return -1;
    }
    pollfd wanted[2] = {{messagesOpen ? messages : -1, POLLIN, 0},
                        {compiledOpen && !told ? compiled : -1, POLLIN, 0}};
    const int ready = poll(wanted, 2, told ? 0 : static_cast<int>(left * 1000) + 1);
    if (ready == 0 && (told || !compiledOpen)) break;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (wanted[i].revents == 0) continue;
      const ssize_t got = read(wanted[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        (i == 0 ? messagesOpen : compiledOpen) = false;
        continue;
      }
      if (i == 1)
        status.append(buffer, static_cast<std::size_t>(got));
      else if (output->size() < kCompilerOutput)
        output->append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (status.empty() || status.back() != '\n') return -1;
  return std::atoi(status.c_str());
}

}  // namespace

bool compileAndRunInOneSandbox(const std::string& folder, const std::vector<std::string>& command,
                               const std::string& input, const RunOptions& options,
                               ProgramRun* run) {
  const std::string bwrap = findOnPath("bwrap");
  if (bwrap.empty() || !sandboxLimitsProcesses() || command.empty()) return false;
  // One control group for both: the compile's limits first, the run's
  // after (where the kernel lets its limits be narrowed so).
  RunGroup group(kCompileMemory, kCompileProcesses);
  if (group.made() && !group.narrows()) return false;
  const std::string bin = folder + "/bin";
  if (!writeStandInCommands(bin)) return false;
  ProgramTerminal terminal;
  std::string problem;
  if (!openProgramTerminal(&terminal, &problem)) return false;
  // The channel is a socket, whose writer a gone reader does not kill.
  Pipe messages, channel, status, watch;
  const int inputFd = inputCopy(input);
  if (inputFd < 0 || !messages.make() || !channel.makeSocket() || !status.make() ||
      !watch.make(O_NONBLOCK)) {
    if (inputFd >= 0) close(inputFd);
    return false;
  }
  std::vector<std::string> inside = {"/bin/sh", "-c", driverScript(options, !group.made()), "sh"};
  inside.insert(inside.end(), command.begin(), command.end());
  std::vector<SandboxMount> mounts = {{folder, "/build", false}, {bin, "/program", false}};
  for (const SandboxMount& mount : compilerMounts(command[0])) mounts.push_back(mount);
  Spawn spawn;
  spawn.argv = sandboxCommand(bwrap, {mounts,
                                      "/build",
                                      inside,
                                      kFileSize,
                                      kStatusFd,
                                      group.made() ? 0 : kCompileProcesses,
                                      {kProgramFolder}});
  spawn.environment = compilerEnvironment();
  spawn.input = inputFd;
  spawn.output = messages.ends[1];
  spawn.statusFd = status.ends[1];
  spawn.passed[kWatchFd - 5] = watch.ends[1];
  spawn.passed[kTerminalFd - 5] = terminal.terminal;
  spawn.passed[kChannelFd - 5] = channel.ends[0];
  spawn.group = &group;
  // The program's processor time may be longer than the compiler's.
  spawn.cpuSeconds = static_cast<rlim_t>(std::max(kCompileSeconds, programCpuSeconds(options)));
  spawn.addressSpace = group.made() ? RLIM_INFINITY : kCompileAddressSpace;
  spawn.fileSize = kCompileFileSize;
  const pid_t pid = startProcess(spawn, &problem);
  close(inputFd);
  close(terminal.terminal);
  terminal.terminal = -1;
  for (Pipe* pipe : {&messages, &status, &watch}) pipe->closeEnd(1);
  channel.closeEnd(0);
  if (pid < 0) return false;
  registerProcessGroup(pid);

  std::string output;
  Compiled compile;
  compile.status = awaitCompile(messages.ends[0], channel.ends[1], &output, &compile.late);
  // Ends the sandbox before its program runs (once).
  bool ended = false;
  const auto end = [&] {
    if (ended) return;
    ended = true;
    channel.closeEnd(1);
    int waited = 0;
    endProcess(pid, group, false, &waited);
  };
  if (compile.status < 0 && !compile.late) {
    // No word from the script: bubblewrap did not start it (then the two
    // starts, each with its own way out), or the compile was killed.
    end();
    const bool started = readStatus(status.ends[0]).find("child-pid") != std::string::npos;
    status.ends[0] = -1;
    if (!started) return false;
  }
  judgeCompile(group, output, sandboxSignal(compile.status), &compile);
  run->sandboxed = true;
  run->problem = compileProblem(compile, output, command[0]);
  if (!run->problem.empty()) {
    end();
    return true;
  }

  // The run's limits, then the program.
  run->end = RunEnd::NotStarted;
  if (group.made() && !group.narrow(kProgramMemory, kProgramProcesses)) {
    run->problem = "не удалось запустить: пределы группы процессов (cgroup): " +
                   std::string(std::strerror(errno));
    end();
    return true;
  }
  if (!limitFirstProcess(availableText(status.ends[0]), options, !group.made())) {
    run->problem = "не удалось запустить: пределы запуска";
    end();
    return true;
  }
  const Clock::time_point start = Clock::now();
  const bool told = send(channel.ends[1], "run\n", 4, MSG_NOSIGNAL) == 4;
  channel.closeEnd(1);
  if (!told) {
    run->problem = "не удалось запустить: " + std::string(std::strerror(errno));
    end();
    return true;
  }
  run->output.clear();
  watchProgram(pid, terminal.master, watch.ends[0], group, start, options, true, run);
  return true;
}
