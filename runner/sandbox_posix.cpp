// The sandbox on Linux: the bubblewrap command line a student's program runs
// under, and the signals that end a program, in words.
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runner_internal.h"

namespace fs = std::filesystem;

// The bubblewrap command line around the program: the system read-only and
// only what programs need of it (no home folders, no /etc beyond the
// dynamic linker's cache), no network, new namespaces for processes, IPC and
// the host name, an empty private working folder and /tmp, the compiled
// program and the stand-in commands read-only in /program, no capabilities.
std::vector<std::string> sandboxCommand(const std::string& bwrap, const std::string& bin,
                                        int statusFd) {
  std::vector<std::string> words = {bwrap,           "--unshare-all", "--die-with-parent",
                                    "--new-session", "--cap-drop",    "ALL",
                                    "--ro-bind",     "/usr",          "/usr"};
  for (const char* dir : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code failed;
    const fs::file_status status = fs::symlink_status(dir, failed);
    if (failed || !fs::exists(status)) continue;
    if (fs::is_symlink(status))
      words.insert(words.end(), {"--symlink", fs::read_symlink(dir, failed).string(), dir});
    else
      words.insert(words.end(), {"--ro-bind", dir, dir});
  }
  for (const char* file : {"/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d",
                           "/etc/localtime", "/etc/alternatives"})
    words.insert(words.end(), {"--ro-bind-try", file, file});
  words.insert(words.end(),
               {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--tmpfs", "/home/student",
                "--chdir", "/home/student", "--ro-bind", bin, "/program", "--hostname", "sandbox",
                "--json-status-fd", std::to_string(statusFd), "--", "/program/program"});
  return words;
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
