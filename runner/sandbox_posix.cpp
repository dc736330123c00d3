// The sandbox on Linux: the bubblewrap command line a student's program runs
// under, and the signals that end a program, in words.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runner_internal.h"

namespace fs = std::filesystem;

namespace {
// Sets a process limit and runs a command (util-linux, on every system).
constexpr const char* kProcessLimiter = "/usr/bin/prlimit";
}  // namespace

// The bubblewrap command line: the system read-only and only what programs
// need of it (no home folders, no /etc beyond the dynamic linker's cache and
// the alternatives), no network, new namespaces for users (none more may be
// made inside), processes, IPC and the host name, no capabilities; every
// tmpfs sized, the root read-only; the given folders, and nothing else.
std::vector<std::string> sandboxCommand(const std::string& bwrap, const SandboxSetup& setup) {
  const std::string size = std::to_string(setup.tmpfsBytes);
  std::vector<std::string> words = {bwrap,
                                    "--unshare-all",
                                    "--unshare-user",
                                    "--disable-userns",
                                    "--die-with-parent",
                                    "--new-session",
                                    "--cap-drop",
                                    "ALL",
                                    "--ro-bind",
                                    "/usr",
                                    "/usr"};
  for (const char* dir : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code failed;
    const fs::file_status status = fs::symlink_status(dir, failed);
    if (failed || !fs::exists(status)) continue;
    if (fs::is_symlink(status))
      words.insert(words.end(), {"--symlink", fs::read_symlink(dir, failed).string(), dir});
    else
      words.insert(words.end(), {"--ro-bind", dir, dir});
  }
  // Of /etc: the dynamic linker's cache (the linker reads no more of it), the
  // local time and the alternatives the compilers' names lead through.
  for (const char* file : {"/etc/ld.so.cache", "/etc/localtime", "/etc/alternatives"})
    words.insert(words.end(), {"--ro-bind-try", file, file});
  words.insert(words.end(), {"--proc", "/proc", "--dev", "/dev"});
  for (const char* dir : {"/tmp", "/dev/shm", "/home/student"})
    words.insert(words.end(), {"--size", size, "--tmpfs", dir});
  for (const SandboxMount& mount : setup.mounts)
    words.insert(words.end(), {mount.writable ? "--bind" : "--ro-bind", mount.from, mount.to});
  for (const std::string& dir : setup.tmpfs)
    words.insert(words.end(), {"--size", size, "--tmpfs", dir});
  words.insert(words.end(), {"--remount-ro", "/", "--hostname", "sandbox", "--chdir", setup.folder,
                             "--json-status-fd", std::to_string(setup.statusFd), "--"});
  // The process limit inside: the kernel counts a user's processes in each
  // user namespace apart, so no other run shares it. bubblewrap's first
  // process inside (pid 1, which reaps the others) gets it too: the command
  // may trace it, as any process of its user, and have it fork.
  if (setup.processes > 0 && sandboxLimitsProcesses()) {
    const std::string limit = "--nproc=" + std::to_string(setup.processes);
    words.insert(words.end(), {"/bin/sh", "-c",
                               std::string(kProcessLimiter) + " --pid 1 " + limit + " && exec " +
                                   kProcessLimiter + " " + limit + " -- \"$@\"",
                               "sh"});
  }
  words.insert(words.end(), setup.command.begin(), setup.command.end());
  return words;
}

bool sandboxLimitsProcesses() {
  return access(kProcessLimiter, X_OK) == 0;
}

std::string signalWords(int signal) {
  switch (signal) {
    case SIGFPE:
      return "деление на ноль (SIGFPE)";
    case SIGSEGV:
      return "обращение к чужой памяти (SIGSEGV)";
    case SIGBUS:
      return "обращение к памяти по неверному адресу (SIGBUS)";
    case SIGILL:
      return "недопустимая команда процессора (SIGILL)";
    case SIGABRT:
      return "аварийный останов: abort, неперехваченное исключение или нехватка памяти (SIGABRT)";
    case SIGKILL:
      return "снята сигналом KILL (SIGKILL)";
    case SIGPIPE:
      return "запись в закрытый канал (SIGPIPE)";
    case SIGTERM:
      return "снята сигналом TERM (SIGTERM)";
    case SIGSYS:
      return "запрещённый системный вызов (SIGSYS)";
    default: {
      const char* name = sigabbrev_np(signal);
      return "сигнал " + std::to_string(signal) +
             (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
    }
  }
}
