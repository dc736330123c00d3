// An interrupted check leaves nothing behind: on SIGINT, SIGTERM or SIGHUP
// every compiler and program it started is killed and every temporary folder
// removed before the check ends as the signal would end it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "runner_internal.h"

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

struct Started {
  std::mutex lock;
  std::set<std::string> folders;
  std::set<pid_t> processes;
  std::set<const RunGroup*> groups;
};
Started& started() {
  static Started* all = new Started;  // never destroyed: the watcher may use it to the end
  return *all;
}

int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t told = write(signalPipe[1], &number, 1);
}

[[noreturn]] void cleanUpAndEnd(int signal) {
  Started& all = started();
  all.lock.lock();  // held to the end: nothing new starts
  for (pid_t pid : all.processes) kill(-pid, SIGKILL);
  for (const RunGroup* group : all.groups) group->killAll();
  for (const std::string& folder : all.folders) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  for (const RunGroup* group : all.groups) group->removeFolders();
  restoreOwnControlGroup();
  // The check ends as the signal ends it.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

void watchInterruptions() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
      unsigned char number = 0;
      while (read(signalPipe[0], &number, 1) != 1) {
      }
      cleanUpAndEnd(number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kWatched) sigaction(signal, &action, nullptr);
  });
}

void registerTemporaryFolder(const std::string& path) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().folders.insert(path);
}
void forgetTemporaryFolder(const std::string& path) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().folders.erase(path);
}
void registerProcessGroup(pid_t pid) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().processes.insert(pid);
}
void forgetProcessGroup(pid_t pid) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().processes.erase(pid);
}
void registerRunGroup(const RunGroup* group) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().groups.insert(group);
}
void forgetRunGroup(const RunGroup* group) {
  std::lock_guard<std::mutex> hold(started().lock);
  started().groups.erase(group);
}

void removeOnInterruption(const std::string& folder) {
  watchInterruptions();
  registerTemporaryFolder(folder);
}
void keepOnInterruption(const std::string& folder) {
  forgetTemporaryFolder(folder);
}
