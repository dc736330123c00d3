// Processes on Windows for the runner: a Job Object with the compiler's or
// the program's limits, a process started in it with only the handles it is
// given, pipes read as the output comes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "runner_internal.h"

// Limits of the program beyond the wall clock.
inline constexpr SIZE_T kJobMemory = 256u << 20;
inline constexpr DWORD kProcesses = 16;
// How often the output is read while a process runs.
inline constexpr DWORD kPollMilliseconds = 20;

// The pseudo console of Windows 10 1809 and later, looked up at run time.
using HPCON = void*;

// UTF-8 and the system's UTF-16.
std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

// The system's message for an error code, in the user's language.
std::string systemMessage(DWORD code);

// A handle closed with its owner.
struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  explicit Handle(HANDLE h) : value(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void reset(HANDLE h = nullptr) {
    if (value != nullptr) CloseHandle(value);
    value = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  explicit operator bool() const { return value != nullptr; }
};

// A Job Object that kills every process in it when closed, with the
// program's limits when `limited` (`cpuSeconds` of processor time), else the
// compiler's; null when it cannot be made.
HANDLE makeJob(bool limited, double cpuSeconds);

// The user-mode processor time the job's processes have used, in seconds.
double jobUserSeconds(HANDLE job);

// Kills every process of the job and waits a while until each has gone.
void endJob(HANDLE job);

// How a process is to be started.
struct Start {
  std::vector<std::string> argv;
  std::string workingFolder;
  HANDLE input = nullptr;   // inheritable; null for none
  HANDLE output = nullptr;  // inheritable, for standard output and error; null with a console
  HPCON console = nullptr;  // a pseudo console, or null
};

// Starts the process suspended, puts it in the job and lets it go. Returns
// its handle, or null with `error` set.
HANDLE startInJob(const Start& start, HANDLE job, std::string* error);

// Reads what the pipe holds now, at most `room` bytes kept; false once it is
// closed and empty.
bool readAvailable(HANDLE pipe, std::string* output, std::size_t room, bool* overflow);

// An inheritable pipe: the end we read and the end the process writes.
bool makePipe(Handle* reading, Handle* writing, DWORD size);

// Runs a command to its end in a job of its own with the compiler's limits,
// its standard output and error in `output` (at most kCompilerOutput bytes);
// returns its exit code, or -1 when it could not be started or ran too long.
int runCollecting(const std::vector<std::string>& argv, const std::string& folder,
                  std::string* output);
