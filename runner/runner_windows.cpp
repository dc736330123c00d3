// Compiling and running a student's program on Windows: the compiler found on
// PATH (gcc or g++ of MinGW and of the IDEs students use, clang, else cl) and
// run as ourselves, the program in a Job Object that holds its processor time,
// memory and processes and kills everything in it when the check ends. Its
// output comes through a pseudo console where Windows has one (so the C
// runtime writes each row at once, as on a console), else through a pipe.
// The Job Object limits resources only: the program sees the user's files and
// the network.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner.h"
#include "runner_internal.h"

namespace {

namespace fs = std::filesystem;

// Limits of the program beyond the wall clock.
constexpr SIZE_T kJobMemory = 256u << 20;
constexpr DWORD kProcesses = 16;
// The compiler's own limits.
constexpr DWORD kCompileMilliseconds = static_cast<DWORD>(kCompileSeconds * 1000);
// How often the output is read while the program runs.
constexpr DWORD kPollMilliseconds = 20;
// How long the processes of a job killed at the end may take to go.
constexpr DWORD kEndMilliseconds = 5000;
// The pseudo console: wide enough that no row of a table wraps.
constexpr SHORT kConsoleColumns = 250;
constexpr SHORT kConsoleRows = 60;
// Enter pressed this many times up front, for a program that waits for a key
// on the console (getch) rather than on its standard input.
constexpr int kKeysPressed = 16;

// The pseudo console of Windows 10 1809 and later, looked up at run time.
using HPCON = void*;
using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, HPCON*);
using ClosePseudoConsoleCall = void(WINAPI*)(HPCON);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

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

// A private folder for one program, removed with everything in it.
struct BuildFolder {
  std::string path;
  BuildFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return;
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring candidate = std::wstring(temp) + L"serieslab-program-" +
                                     std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(InterlockedIncrement(&counter)) + L"-" +
                                     std::to_wstring(GetTickCount64() % 1000000);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) {
        path = narrow(candidate);
        return;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
  }
  ~BuildFolder() {
    // A program just killed may hold its files for a moment longer.
    for (int attempt = 0; attempt < 20 && !path.empty(); ++attempt) {
      std::error_code failed;
      fs::remove_all(fs::u8path(path), failed);
      if (!failed) break;
      Sleep(50);
    }
  }
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
};

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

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

// Whether the compiler takes cl's options (cl, clang-cl) rather than gcc's.
bool takesClOptions(const std::string& compiler) {
  std::string stem = narrow(fs::u8path(compiler).stem().wstring());
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return stem == "cl" || stem == "clang-cl";
}

// Whether this is wine, whose pseudo console does not carry a program's
// standard output: there the pipe serves.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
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

// The compiler's command line for the source copy in `folder`, the program
// written to `program`.
std::vector<std::string> compileCommand(const std::string& compiler, bool cxx,
                                        const std::string& folder, const std::string& source,
                                        const std::string& sourceFolder,
                                        const std::string& program) {
  const std::string include = folder + "\\include";
  if (takesClOptions(compiler)) {
    // cl has the Windows headers of its own, which ours must not hide: of
    // ours, only what a project of its IDE would have beside the program.
    for (int i = 0; i < kStudentHeaderCount; ++i)
      if (std::string(kStudentHeaders[i].name) != "stdafx.h") {
        std::error_code ignored;
        fs::remove(fs::u8path(include) / kStudentHeaders[i].name, ignored);
      }
    return {compiler, "/nologo", "/w", "/EHsc",      "/Od", "/Fe" + program,
            "/I",     include,   "/I", sourceFolder, source};
  }
  std::vector<std::string> command = {compiler, "-w", "-O0", "-o", program};
  const std::string flags = compilerFlags(cxx);
  for (std::size_t at = 0; at < flags.size();) {
    std::size_t end = flags.find(' ', at);
    if (end == std::string::npos) end = flags.size();
    command.push_back(flags.substr(at, end - at));
    at = end + 1;
  }
  // The compiler's own Windows headers come first; ours serve only where it
  // has none (stdafx.h).
  command.insert(command.end(), {"-idirafter", include, "-iquote", sourceFolder, source, "-lm"});
  return command;
}

// What a pseudo console writes, as plain text: the terminal's control
// sequences dropped, its cursor moves within the rows turned into the line
// ends and blanks they stand for.
class ConsoleText {
 public:
  void add(std::string_view bytes, std::string* text) {
    for (char c : bytes) take(c, text);
  }

 private:
  enum class State { Text, Escape, Csi, Osc, OscEscape };
  State state_ = State::Text;
  std::string parameters_;
  long row_ = 1;
  long column_ = 1;

  void take(char c, std::string* text) {
    switch (state_) {
      case State::Text:
        if (c == '\x1b') {
          state_ = State::Escape;
        } else if (c == '\n') {
          text->push_back(c);
          ++row_;
          column_ = 1;
        } else if (c == '\r') {
          text->push_back(c);
          column_ = 1;
        } else if (c == '\a' || c == '\b') {
        } else {
          text->push_back(c);
          if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
        }
        break;
      case State::Escape:
        // An intermediate byte (as in a character set's choice) keeps it going.
        if (c >= 0x20 && c <= 0x2F) break;
        state_ = c == '[' ? State::Csi : c == ']' ? State::Osc : State::Text;
        parameters_.clear();
        break;
      case State::Csi:
        if (c >= 0x40 && c <= 0x7E) {
          sequence(c, text);
          state_ = State::Text;
        } else {
          parameters_.push_back(c);
        }
        break;
      case State::Osc:
        if (c == '\a') state_ = State::Text;
        if (c == '\x1b') state_ = State::OscEscape;
        break;
      case State::OscEscape:
        state_ = c == '\\' ? State::Text : State::Osc;
        break;
    }
  }

  long parameter(std::size_t index, long otherwise) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) {
      at = parameters_.find(';', at);
      if (at == std::string::npos) return otherwise;
      ++at;
    }
    char* end = nullptr;
    const long value = std::strtol(parameters_.c_str() + at, &end, 10);
    return end == parameters_.c_str() + at || value <= 0 ? otherwise : value;
  }

  void sequence(char final, std::string* text) {
    if (!parameters_.empty() && parameters_[0] == '?') return;
    if (final == 'C') {  // forward over blanks
      const long n = parameter(0, 1);
      text->append(static_cast<std::size_t>(n), ' ');
      column_ += n;
    } else if (final == 'H' || final == 'f') {  // to a row and column
      const long row = parameter(0, 1);
      const long column = parameter(1, 1);
      if (row > row_) {
        text->append(static_cast<std::size_t>(row - row_), '\n');
        row_ = row;
        column_ = 1;
      }
      if (row == row_ && column > column_) {
        text->append(static_cast<std::size_t>(column - column_), ' ');
        column_ = column;
      }
    }
  }
};

// The program run: in the job, its output read from `reading` (plain text
// or, with a pseudo console, through ConsoleText) until it ends, the time
// runs out or the output is too long.
void watch(HANDLE process, HANDLE job, HANDLE reading, bool throughConsole,
           const RunOptions& options, ProgramRun* run) {
  const ULONGLONG begin = GetTickCount64();
  const auto limitMs = static_cast<ULONGLONG>(options.timeLimit * 1000);
  std::string raw;
  ConsoleText console;
  bool overflow = false;
  auto collect = [&] {
    const std::size_t before = raw.size();
    readAvailable(reading, &raw, options.outputLimit, &overflow);
    if (!throughConsole) return;
    console.add(std::string_view(raw).substr(before), &run->output);
  };
  run->end = RunEnd::Exited;
  bool ended = false;
  while (!ended) {
    ended = WaitForSingleObject(process, kPollMilliseconds) != WAIT_TIMEOUT;
    collect();
    if (overflow) {
      run->end = RunEnd::OutputLimit;
      break;
    }
    if (!ended && GetTickCount64() - begin >= limitMs) {
      run->end = RunEnd::TimedOut;
      break;
    }
  }
  run->seconds = static_cast<double>(GetTickCount64() - begin) / 1000;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
  const bool measured = QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used,
                                                  sizeof used, nullptr) != 0;
  if (measured) run->peakMebibytes = static_cast<double>(used.PeakJobMemoryUsed) / (1 << 20);
  // Nothing the program started outlives the check.
  endJob(job);
  collect();
  if (!throughConsole) run->output = raw;
  if (run->output.size() > options.outputLimit) run->output.resize(options.outputLimit);
  if (run->end != RunEnd::Exited) return;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  const double cpuLimit = std::ceil(options.timeLimit) + 1;
  if (jobUserSeconds(job) >= cpuLimit * 0.99) {
    run->end = RunEnd::CpuLimit;
  } else if (measured && used.PeakJobMemoryUsed + (1u << 20) >= kJobMemory) {
    // The job's own count reached its limit: its allocations were refused.
    run->end = RunEnd::MemoryLimit;
  } else if ((code >= 0xC0000000u && (code & 0x0FFF0000u) == 0) || code == 0x80000003u) {
    // An exception ended it (NTSTATUS codes of errors; a breakpoint).
    run->end = RunEnd::Signalled;
    run->signal = static_cast<int>(code);
  } else {
    run->exitCode = static_cast<int>(code);
  }
}

// Starts the program in a job with its limits; with a pseudo console when
// Windows has one, else with a pipe.
void runProgram(const std::string& program, const std::string& work, const std::string& inputFile,
                const RunOptions& options, ProgramRun* run) {
  run->end = RunEnd::NotStarted;
  Handle job(makeJob(true, std::ceil(options.timeLimit) + 1));
  if (!job) {
    run->problem = "не удаётся создать объект задания: " + systemMessage(GetLastError());
    return;
  }
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  Handle input(CreateFileW(wide(inputFile).c_str(), GENERIC_READ, FILE_SHARE_READ, &security,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto createConsole = reinterpret_cast<CreatePseudoConsoleCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole")));
  const auto closeConsole = reinterpret_cast<ClosePseudoConsoleCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")));
  Handle reading;
  Handle writing;
  Handle keysReading;
  Handle keys;
  HPCON console = nullptr;
  if (createConsole != nullptr && closeConsole != nullptr && !underWine() &&
      makePipe(&reading, &writing, 1u << 20) && makePipe(&keysReading, &keys, 0)) {
    if (createConsole(COORD{kConsoleColumns, kConsoleRows}, keysReading.value, writing.value, 0,
                      &console) != S_OK)
      console = nullptr;
    // The pseudo console holds its own copies.
    keysReading.reset();
    writing.reset();
    if (console != nullptr) {
      const std::string enter(kKeysPressed, '\r');
      DWORD written = 0;
      WriteFile(keys.value, enter.data(), static_cast<DWORD>(enter.size()), &written, nullptr);
    }
  }
  if (console == nullptr && !makePipe(&reading, &writing, 1u << 16)) {
    run->problem = "не удаётся создать канал: " + systemMessage(GetLastError());
    return;
  }
  Start start{{program}, work, input.value, writing.value, console};
  Handle process(startInJob(start, job.value, &run->problem));
  writing.reset();
  if (process) {
    run->sandboxed = false;
    watch(process.value, job.value, reading.value, console != nullptr, options, run);
  }
  if (console != nullptr) {
    // Closing it may wait for its output to be read: the pipe is wide enough
    // for what a closed console still writes.
    closeConsole(console);
  }
}

}  // namespace

// A command as cmd finds it: a path as it is (with .exe added when it has no
// extension), a bare name in the folders of PATH, .exe added.
std::string findOnPath(const std::string& name) {
  const fs::path given = fs::u8path(name);
  const bool hasExtension = given.has_extension();
  auto candidate = [&](const std::wstring& file) -> std::string {
    if (isFile(file)) return narrow(file);
    if (!hasExtension && isFile(file + L".exe")) return narrow(file + L".exe");
    return "";
  };
  if (name.find_first_of("/\\:") != std::string::npos) return candidate(wide(name));
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring dirs(size, L'\0');
  dirs.resize(GetEnvironmentVariableW(L"PATH", dirs.data(), size));
  std::size_t start = 0;
  while (start < dirs.size()) {
    std::size_t end = dirs.find(L';', start);
    if (end == std::wstring::npos) end = dirs.size();
    std::wstring dir = dirs.substr(start, end - start);
    dir.erase(std::remove(dir.begin(), dir.end(), L'"'), dir.end());
    if (!dir.empty()) {
      if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
      std::string found = candidate(dir + wide(name));
      if (!found.empty()) return found;
    }
    start = end + 1;
  }
  return "";
}

std::string compilerFlags(bool cxx) {
  return cxx ? "-std=gnu++17 -fpermissive" : "-std=gnu11";
}

std::string signalWords(int signal) {
  switch (static_cast<std::uint32_t>(signal)) {
    case 0xC0000094u:
      return "деление на ноль";
    case 0xC000008Eu:
      return "деление на ноль в плавающей точке";
    case 0xC0000005u:
      return "обращение к чужой памяти";
    case 0xC00000FDu:
      return "переполнение стека";
    case 0xC0000095u:
      return "переполнение целого числа";
    case 0xC000001Du:
      return "недопустимая инструкция";
    case 0xC0000409u:
      return "выход за границы буфера в стеке";
    case 0xC0000374u:
      return "повреждение кучи";
    case 0xC0000017u:
      return "не хватило памяти";
    case 0xC000013Au:
      return "прервана (Ctrl+C)";
    case 0x80000003u:
      return "точка останова";
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(signal));
      return std::string("исключение ") + code;
    }
  }
}

ProgramRun compileAndRun(const std::string& path, const RunOptions& options) {
  ProgramRun run;
  run.end = RunEnd::NotCompiled;
  BuildFolder folder;
  if (folder.path.empty()) {
    run.problem = "не удаётся создать временную папку: " + systemMessage(GetLastError());
    return run;
  }
  const bool cxx = isCxxSource(path);
  run.compiler = chooseCompiler(cxx, options, &run.problem);
  if (run.compiler.empty()) {
    run.end = RunEnd::NotStarted;  // no fault of the program's
    return run;
  }
  const std::string source = writeBuildFolder(folder.path, path, &run.problem);
  if (source.empty()) return run;
  const std::string work = folder.path + "\\work";
  std::error_code failed;
  fs::create_directories(fs::u8path(work), failed);
  fs::create_directories(fs::u8path(folder.path + "\\bin"), failed);
  std::string sourceFolder = narrow(fs::u8path(path).parent_path().wstring());
  if (sourceFolder.empty()) sourceFolder = ".";
  const std::string program = folder.path + "\\bin\\program.exe";

  std::string messages;
  const int compiled =
      runCollecting(compileCommand(run.compiler, cxx, folder.path, source, sourceFolder, program),
                    folder.path, &messages);
  if (compiled != 0 || !isFile(wide(program))) {
    run.problem = compiled < 0 && messages.empty()
                      ? "компилятор " + run.compiler + " не запустился или не закончил работу"
                      : firstCompilerMessages(messages);
    return run;
  }

  const std::string inputFile = folder.path + "\\input";
  std::ofstream(fs::u8path(inputFile), std::ios::binary) << programInput(path, options, &run.typed);
  // A crash ends the program at once, without the system's dialog: the
  // program inherits this mode (and checks may run side by side, so it stays).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  runProgram(program, work, inputFile, options, &run);
  run.unsandboxedReason =
      "на Windows — только объект задания с пределами; файлы и сеть программе доступны";
  return run;
}

void removeOnInterruption(const std::string&) {}
void keepOnInterruption(const std::string&) {}
