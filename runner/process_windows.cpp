// Processes on Windows for the runner: jobs, starting in them, pipes.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include "process_windows.h"

#include <algorithm>
#include <cstdint>

namespace {

// The compiler's time.
constexpr DWORD kCompileMilliseconds = static_cast<DWORD>(kCompileSeconds * 1000);
// How long the processes of a job killed at the end may take to go.
constexpr DWORD kEndMilliseconds = 5000;
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

// One argument quoted as the C runtime splits a command line.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result.push_back(c);
  }
  result.append(2 * backslashes, L'\\');
  return result + L"\"";
}

std::wstring commandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv)
    line += (line.empty() ? L"" : L" ") + quoted(wide(argument));
  return line;
}

}  // namespace

std::wstring wide(const std::string& text) {
  if (text.empty()) return L"";
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

// The system's message for an error code, in the user's language.
std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  return message.empty() ? "ошибка " + std::to_string(code) : narrow(message);
}

// A Job Object that kills every process in it when closed, with the
// program's limits when `limited`, else the compiler's.
HANDLE makeJob(bool limited, double cpuSeconds) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  JOBOBJECT_BASIC_LIMIT_INFORMATION& basic = limits.BasicLimitInformation;
  basic.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (limited) {
    basic.LimitFlags |=
        JOB_OBJECT_LIMIT_JOB_TIME | JOB_OBJECT_LIMIT_JOB_MEMORY | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    basic.PerJobUserTimeLimit.QuadPart = static_cast<LONGLONG>(cpuSeconds * 1e7);
    basic.ActiveProcessLimit = kProcesses;
    limits.JobMemoryLimit = kJobMemory;
  } else {
    // The compiler's: its memory and processes together.
    basic.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    basic.ActiveProcessLimit = kCompileProcesses;
    limits.JobMemoryLimit = kCompileMemory;
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  if (limited) {
    // No clipboard, no other programs' windows, no logging off or changing
    // the system's settings.
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui{JOB_OBJECT_UILIMIT_ALL};
    SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui);
  }
  return job;
}

// The user-mode processor time the job's processes have used, in seconds.
double jobUserSeconds(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                 sizeof accounting, nullptr))
    return 0;
  return static_cast<double>(accounting.TotalUserTime.QuadPart) / 1e7;
}

// Kills every process of the job and waits, up to kEndMilliseconds, until
// each has gone: they end some time after they are told to.
void endJob(HANDLE job) {
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  ids.list.NumberOfAssignedProcesses = 256;
  const bool listed =
      QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr);
  std::vector<HANDLE> processes;
  for (DWORD i = 0; listed && i < ids.list.NumberOfProcessIdsInList && i < 256; ++i)
    if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ids.list.ProcessIdList[i])))
      processes.push_back(h);
  TerminateJobObject(job, 1);
  const ULONGLONG told = GetTickCount64();
  for (HANDLE h : processes) {
    const ULONGLONG spent = GetTickCount64() - told;
    WaitForSingleObject(
        h, spent < kEndMilliseconds ? static_cast<DWORD>(kEndMilliseconds - spent) : 0);
    CloseHandle(h);
  }
}

// Starts the process suspended, puts it in the job and lets it go. Returns
// its handle, or null with `error` set.
HANDLE startInJob(const Start& start, HANDLE job, std::string* error) {
  std::vector<HANDLE> inherited;
  for (HANDLE h : {start.input, start.output})
    if (h != nullptr) inherited.push_back(h);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
  std::vector<unsigned char> attributeMemory(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeMemory.data());
  if (!InitializeProcThreadAttributeList(attributes, 2, 0, &size)) {
    *error = systemMessage(GetLastError());
    return nullptr;
  }
  // Only these handles go to the program, not those of other checks that run
  // at the same time.
  if (!inherited.empty())
    UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                              inherited.size() * sizeof(HANDLE), nullptr, nullptr);
  if (start.console != nullptr)
    UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, start.console,
                              sizeof start.console, nullptr, nullptr);
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  // Null handles are filled with the pseudo console's own.
  info.StartupInfo.hStdInput = start.input;
  info.StartupInfo.hStdOutput = start.output;
  info.StartupInfo.hStdError = start.output;
  info.lpAttributeList = attributes;
  std::wstring line = commandLine(start.argv);
  const std::wstring folder = wide(start.workingFolder);
  PROCESS_INFORMATION process{};
  const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                      (start.console != nullptr ? 0 : CREATE_NO_WINDOW);
  const BOOL started = CreateProcessW(
      wide(start.argv[0]).c_str(), line.data(), nullptr, nullptr, !inherited.empty(), flags,
      nullptr, folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &process);
  const DWORD failure = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!started) {
    *error = systemMessage(failure);
    return nullptr;
  }
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    *error = "не удаётся поместить программу в объект задания: " + systemMessage(GetLastError());
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Reads what the pipe holds now, at most `room` bytes kept; false once it is
// closed and empty.
bool readAvailable(HANDLE pipe, std::string* output, std::size_t room, bool* overflow) {
  char buffer[8192];
  while (true) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr))
      return false;
    const std::size_t left = room > output->size() ? room - output->size() : 0;
    output->append(buffer, std::min<std::size_t>(left, got));
    if (got > left) {
      *overflow = true;
      return true;
    }
  }
}

// An inheritable pipe: the end we read and the end the process writes.
bool makePipe(Handle* reading, Handle* writing, DWORD size) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!CreatePipe(&r, &w, &security, size)) return false;
  SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  reading->reset(r);
  writing->reset(w);
  return true;
}

// Runs a command to its end in a job of its own, its standard output and
// error in `output` (at most kCompilerOutput bytes); returns its exit code, or
// -1 when it could not be started or ran past kCompileMilliseconds.
int runCollecting(const std::vector<std::string>& argv, const std::string& folder,
                  std::string* output) {
  Handle reading;
  Handle writing;
  Handle job(makeJob(false, 0));
  if (!job || !makePipe(&reading, &writing, 0)) return -1;
  Start start{argv, folder, nullptr, writing.value, nullptr};
  std::string error;
  Handle process(startInJob(start, job.value, &error));
  writing.reset();
  if (!process) {
    *output = error;
    return -1;
  }
  const ULONGLONG begin = GetTickCount64();
  bool overflow = false;
  bool late = false;
  while (WaitForSingleObject(process.value, kPollMilliseconds) == WAIT_TIMEOUT) {
    readAvailable(reading.value, output, kCompilerOutput, &overflow);
    if (GetTickCount64() - begin > kCompileMilliseconds) {
      late = true;
      break;
    }
  }
  readAvailable(reading.value, output, kCompilerOutput, &overflow);
  DWORD code = 0;
  if (late || !GetExitCodeProcess(process.value, &code)) return -1;
  return static_cast<int>(code);
}
