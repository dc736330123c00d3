// Starting a compiler or a student's program on Linux: a session and process
// group of its own, its control group, the limits and the user, each step
// checked, the reason of a failed step handed back before anything runs.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runner_internal.h"

namespace {

// The descriptor on which a failed step of the child's setup is told.
constexpr int kSetupFd = 4;
// Descriptors are first moved up past those they go to.
constexpr int kAboveTargets = 16;

enum SetupStep : int {
  kSession,
  kGroup,
  kOomScore,
  kDescriptors,
  kLimits,
  kUser,
  kParent,
  kFolder,
  kExec,
};

const char* stepWords(int step) {
  switch (step) {
    case kSession:
      return "новый сеанс (setsid)";
    case kGroup:
      return "группа процессов (cgroup)";
    case kOomScore:
      return "oom_score_adj";
    case kDescriptors:
      return "дескрипторы (dup2)";
    case kLimits:
      return "пределы (setrlimit)";
    case kUser:
      return "смена пользователя";
    case kParent:
      return "связь с родителем (PR_SET_PDEATHSIG)";
    case kFolder:
      return "рабочая папка";
    default:
      return "exec";
  }
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> result;
  for (std::string& word : words) result.push_back(word.data());
  result.push_back(nullptr);
  return result;
}

// Where the child tells a failed step: the pipe's end where it was made,
// kSetupFd once the descriptors are in place. Set in the child only.
int setupOut = -1;

[[noreturn]] void failStep(int step) {
  const int failure[2] = {step, errno};
  [[maybe_unused]] const ssize_t told = write(setupOut, failure, sizeof failure);
  _exit(126);
}

// In the child: every step checked; exec, or the failed step told on
// kSetupFd. Never returns.
[[noreturn]] void setUpChild(const Spawn& spawn, std::vector<char*>& args, std::vector<char*>& env,
                             int setupFd, pid_t parent) {
  setupOut = setupFd;
  if (setsid() < 0) failStep(kSession);
  // The group's files are root's: joined before the user changes.
  if (spawn.group != nullptr && spawn.group->made() && !spawn.group->joinFromChild())
    failStep(kGroup);
  // The kernel's choice when memory runs out: this process, not the check.
  const int score = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
  if (score < 0 || write(score, "1000", 4) != 4) failStep(kOomScore);
  close(score);
  // Each on the descriptor of its index: 0, 1, 2, kStatusFd, kSetupFd, then
  // those passed from 5 on (kWatchFd, the allocation watch's, the first).
  static_assert(kStatusFd == 3 && kSetupFd == 4 && kWatchFd == 5);
  const int sources[] = {spawn.input,     spawn.output,    spawn.output,    spawn.statusFd,
                         setupFd,         spawn.passed[0], spawn.passed[1], spawn.passed[2],
                         spawn.passed[3], spawn.passed[4], spawn.passed[5]};
  static_assert(std::size(sources) <= kAboveTargets);
  int moved[std::size(sources)];
  for (std::size_t i = 0; i < std::size(sources); ++i) {
    moved[i] = sources[i] < 0 ? -1 : fcntl(sources[i], F_DUPFD_CLOEXEC, kAboveTargets);
    if (sources[i] >= 0 && moved[i] < 0) failStep(kDescriptors);
  }
  for (std::size_t i = 0; i < std::size(sources); ++i)
    if (moved[i] >= 0 && dup2(moved[i], static_cast<int>(i)) < 0) failStep(kDescriptors);
  setupOut = kSetupFd;
  if (fcntl(kSetupFd, F_SETFD, FD_CLOEXEC) != 0) failStep(kDescriptors);
  const unsigned above = static_cast<unsigned>(std::size(sources));
  if (close_range(above, ~0u, 0) != 0) {
    for (int fd = static_cast<int>(above); fd < 65536; ++fd) close(fd);
  }
  for (std::size_t i = 3; i < std::size(sources); ++i)
    if (sources[i] < 0) close(static_cast<int>(i));
  const rlimit limits[] = {{spawn.cpuSeconds, spawn.cpuSeconds + 1},
                           {spawn.addressSpace, spawn.addressSpace},
                           {spawn.fileSize, spawn.fileSize},
                           {0, 0}};
  const int resources[] = {RLIMIT_CPU, RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_CORE};
  for (std::size_t i = 0; i < std::size(resources); ++i)
    if (setrlimit(resources[i], &limits[i]) != 0) failStep(kLimits);
  if (spawn.openFiles != RLIM_INFINITY) {
    const rlimit files{spawn.openFiles, spawn.openFiles};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) failStep(kLimits);
  }
  if (spawn.processes > 0) {
    const rlimit processes{spawn.processes, spawn.processes};
    if (setrlimit(RLIMIT_NPROC, &processes) != 0) failStep(kLimits);
  }
  if (getuid() == 0 || geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
        getuid() != kNobody)
      failStep(kUser);
  }
  // Killed with the check (changing the user clears this, so it comes after).
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) failStep(kParent);
  if (spawn.folderFd >= 0 ? fchdir(spawn.folderFd) != 0
                          : !spawn.folder.empty() && chdir(spawn.folder.c_str()) != 0)
    failStep(kFolder);
  execve(args[0], args.data(), env.data());
  failStep(kExec);
}

// Processes besides those its user already has, where no control group
// counts them: bubblewrap's two and a few, and a few a core for the other
// runs of a group under the same user.
constexpr rlim_t kExtraProcesses = 16;
constexpr rlim_t kProcessesPerCore = 8;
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
    for (auto it = std::filesystem::directory_iterator(dir + "/task", failed);
         !failed && it != std::filesystem::directory_iterator(); it.increment(failed))
      ++threads;
    count += threads > 0 ? threads : 1;
  }
  closedir(proc);
  return count;
}

}  // namespace

// The process limit where no control group counts a run's processes: shared
// by all the runs of the user, so with room for the others.
rlim_t sharedProcessLimit() {
  const uid_t runner = getuid() == 0 ? kNobody : getuid();
  return processesOf(runner) + kExtraProcesses +
         kProcessesPerCore * static_cast<rlim_t>(std::max(1u, std::thread::hardware_concurrency()));
}

// Ends the whole of a started process: its process group (and with
// bubblewrap its process namespace, which dies with it) and its control
// group; then reaps it unless it was, with the kernel's count of what it
// used in `usage` where given.
void endProcess(pid_t pid, const RunGroup& group, bool reaped, int* status, rusage* usage) {
  kill(-pid, SIGKILL);
  group.killAll();
  if (!reaped) {
    while (wait4(pid, status, 0, usage) < 0 && errno == EINTR) {
    }
  }
  forgetProcessGroup(pid);
}

bool Pipe::make(int flags) {
  return pipe2(ends, O_CLOEXEC | flags) == 0;
}

bool Pipe::makeSocket() {
  return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

void Pipe::closeEnd(int which) {
  if (ends[which] >= 0) ::close(ends[which]);
  ends[which] = -1;
}

pid_t startProcess(Spawn& spawn, std::string* problem) {
  int setup[2];
  if (pipe2(setup, O_CLOEXEC) != 0) {
    *problem = std::string("не удалось запустить: pipe: ") + std::strerror(errno);
    return -1;
  }
  // Everything that allocates comes before the fork: the child under its
  // limits may not, and in a threaded check must not.
  std::vector<char*> args = pointers(spawn.argv);
  std::vector<char*> env = pointers(spawn.environment);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) setUpChild(spawn, args, env, setup[1], parent);
  close(setup[1]);
  if (pid < 0) {
    close(setup[0]);
    *problem = std::string("не удалось запустить: fork: ") + std::strerror(errno);
    return -1;
  }
  int failure[2] = {0, 0};
  ssize_t got = 0;
  while ((got = read(setup[0], failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(setup[0]);
  if (got == 0) return pid;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  *problem = got == sizeof failure ? std::string("не удалось запустить: ") + stepWords(failure[0]) +
                                         ": " + std::strerror(failure[1])
                                   : std::string("не удалось запустить: процесс не подготовлен");
  return -1;
}
