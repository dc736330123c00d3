// A control group of one compile or run: its memory (with the kernel's buffers
// and tmpfs pages its processes write) and its processes counted together,
// under limits no other run shares, and every process in it killed at its end:
// in version 1's hierarchies here, else in the unified one
// (run_group_unified_linux.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner_internal.h"

namespace {

constexpr const char* kRoot = "/sys/fs/cgroup/";
constexpr const char* kNoSeparateGroups = "нет групп процессов (cgroup v1) memory и pids";

// The folder of our own group under the controller's hierarchy (version 1):
// "/sys/fs/cgroup/memory/process_api/...", "" where it is not mounted.
std::string ownGroup(const std::string& controller) {
  std::ifstream lines("/proc/self/cgroup");
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string names = line.substr(first + 1, second - first - 1);
    std::istringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
      if (name != controller) continue;
      const std::string mount = kRoot + controller;
      if (access((mount + "/cgroup.procs").c_str(), F_OK) != 0) return "";
      return mount + line.substr(second + 1);
    }
  }
  return "";
}

// The number after `key` in a file of "key value" lines, 0 where none.
long long keyedValue(const std::string& path, const std::string& key) {
  std::istringstream lines(readGroupFile(path));
  std::string name;
  long long value = 0;
  while (lines >> name >> value)
    if (name == key) return value;
  return 0;
}

}  // namespace

bool writeGroupFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A limit's write gives EINTR whenever a signal is pending on the thread
  // (the kernel looks before it looks at the usage): it is written again.
  bool written = false;
  for (int round = 0; round < 100 && !written; ++round) {
    written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written && errno != EINTR) break;
  }
  const int failed = errno;
  close(fd);
  errno = failed;  // the write's, for the reason
  return written;
}

std::string readGroupFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RunGroup::RunGroup(std::size_t memoryBytes, int processes) {
  static int counter = 0;
  static std::mutex counting;
  int number = 0;
  {
    std::lock_guard<std::mutex> lock(counting);
    number = ++counter;
  }
  const std::string name = "/serieslab-" + std::to_string(getpid()) + "-" + std::to_string(number);
  std::string separate, unified;
  if (makeSeparate(name, memoryBytes, processes, &separate) ||
      makeUnified(name, memoryBytes, processes, &unified)) {
    registerRunGroup(this);
    return;
  }
  // Where only one version is mounted, its reason; where both, both.
  if (unified.empty())
    reason_ = separate;
  else if (separate == kNoSeparateGroups)
    reason_ = unified;
  else
    reason_ = separate + "; " + unified;
}

bool RunGroup::makeSeparate(const std::string& name, std::size_t memoryBytes, int processes,
                            std::string* why) {
  const std::string memoryParent = ownGroup("memory");
  const std::string pidsParent = ownGroup("pids");
  if (memoryParent.empty() || pidsParent.empty()) {
    *why = kNoSeparateGroups;
    return false;
  }
  memory_ = memoryParent + name;
  pids_ = pidsParent + name;
  if (mkdir(memory_.c_str(), 0700) != 0) {
    *why = "не удаётся создать группу процессов: " + std::string(std::strerror(errno));
    memory_.clear();
    pids_.clear();
    return false;
  }
  if (mkdir(pids_.c_str(), 0700) != 0) {
    *why = "не удаётся создать группу процессов: " + std::string(std::strerror(errno));
    rmdir(memory_.c_str());
    memory_.clear();
    pids_.clear();
    return false;
  }
  if (!limitSeparate(memoryBytes, processes)) {
    *why = "не удаётся задать пределы группы процессов: " + std::string(std::strerror(errno));
    remove();
    return false;
  }
  memoryProcs_ = memory_ + "/cgroup.procs";
  pidsProcs_ = pids_ + "/cgroup.procs";
  return true;
}

bool RunGroup::limitSeparate(std::size_t memoryBytes, int processes) const {
  const std::string bytes = std::to_string(memoryBytes);
  // Swap counted as memory where the kernel counts it; the memory limit
  // comes first, since the other may not lie below it (whether the limits
  // rise or fall).
  const bool limited = writeGroupFile(memory_ + "/memory.limit_in_bytes", bytes) &&
                       (access((memory_ + "/memory.memsw.limit_in_bytes").c_str(), F_OK) != 0 ||
                        writeGroupFile(memory_ + "/memory.memsw.limit_in_bytes", bytes)) &&
                       writeGroupFile(pids_ + "/pids.max", std::to_string(processes));
  const int failed = errno;
  // Socket buffers, which version 1 counts apart.
  writeGroupFile(memory_ + "/memory.kmem.tcp.limit_in_bytes", bytes);
  errno = failed;  // the limits', for the reason
  return limited;
}

RunGroup::~RunGroup() {
  remove();
}

bool RunGroup::joinFromChild() const {
  // Only open, write and close: this runs between fork and exec.
  for (const std::string* procs : {&memoryProcs_, &pidsProcs_}) {
    if (procs->empty()) continue;  // version 2: one group
    const int fd = open(procs->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, "0", 1) == 1;
    close(fd);
    if (!written) return false;
  }
  return true;
}

void RunGroup::killAll() const {
  // The pids limit keeps the group from growing while it is emptied; in
  // version 2 the kernel kills the whole group at once where it can.
  const std::string& procsFile = unified_ ? memoryProcs_ : pidsProcs_;
  if (procsFile.empty()) return;
  for (int round = 0; round < 100; ++round) {
    if (!kill_.empty()) writeGroupFile(kill_, "1");
    std::istringstream procs(readGroupFile(procsFile));
    bool any = false;
    for (pid_t pid = 0; procs >> pid;) {
      if (kill_.empty()) kill(pid, SIGKILL);
      any = true;
    }
    if (!any) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool RunGroup::narrows() const {
  return made() && !unified_;
}

bool RunGroup::narrow(std::size_t memoryBytes, int processes) {
  if (!narrows()) return false;
  // What the group's processes left in the page cache stays charged to it,
  // reclaimed as the new limit needs (not forced out now: the other runs'
  // compilers read the same files).
  const bool limited = limitSeparate(memoryBytes, processes) &&
                       writeGroupFile(memory_ + "/memory.max_usage_in_bytes", "0");
  oomKillsBefore_ = keyedValue(memory_ + "/memory.oom_control", "oom_kill");
  return limited;
}

bool RunGroup::memoryLimitReached() const {
  if (memory_.empty()) return false;
  const char* events = unified_ ? "/memory.events" : "/memory.oom_control";
  return keyedValue(memory_ + events, "oom_kill") > oomKillsBefore_;
}

double RunGroup::peakMebibytes() const {
  if (memory_.empty()) return -1;
  const std::string peak = memory_ + (unified_ ? "/memory.peak" : "/memory.max_usage_in_bytes");
  if (unified_ && access(peak.c_str(), F_OK) != 0) return -1;
  return static_cast<double>(std::atoll(readGroupFile(peak).c_str())) / (1 << 20);
}

void RunGroup::removeFolders() const {
  // A killed process leaves its groups a moment after the signal.
  for (const std::string& dir : {pids_, memory_}) {
    if (dir.empty()) continue;
    for (int round = 0; round < 200 && rmdir(dir.c_str()) != 0 && errno == EBUSY; ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void RunGroup::remove() {
  if (memory_.empty()) return;
  forgetRunGroup(this);
  killAll();
  removeFolders();
  unified_ = false;
  memory_.clear();
  pids_.clear();
  memoryProcs_.clear();
  pidsProcs_.clear();
  kill_.clear();
}
