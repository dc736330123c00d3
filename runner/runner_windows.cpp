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
#include <memory>
#include <string>
#include <vector>

#include "process_windows.h"
#include "runner.h"
#include "runner_internal.h"

namespace {

namespace fs = std::filesystem;

// The pseudo console: wide enough that no row of a table wraps.
constexpr SHORT kConsoleColumns = 250;
constexpr SHORT kConsoleRows = 60;
// Enter pressed this many times up front, for a program that waits for a key
// on the console (getch) rather than on its standard input.
constexpr int kKeysPressed = 16;

using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, HPCON*);
using ClosePseudoConsoleCall = void(WINAPI*)(HPCON);

// A private folder for one program, removed with everything in it.
struct BuildFolder {
  std::string path;
  BuildFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
      error = GetLastError();
      return;
    }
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
      error = GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return;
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
  DWORD error = 0;  // why there is none
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
};

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether this is wine, whose pseudo console does not carry a program's
// standard output: there the pipe serves.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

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
  const double cpuLimit = programCpuSeconds(options);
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
  Handle job(makeJob(true, programCpuSeconds(options)));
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

namespace {

// Windows's part: the folder of the user's temporary files, the compiler in
// a job with its limits, the program in a job with its own.
class WindowsRun : public RunPlatform {
 public:
  std::string makeFolder(std::string* problem) override {
    if (folder_.path.empty())
      *problem = "не удаётся создать временную папку: " + systemMessage(folder_.error);
    return folder_.path;
  }

  CompileFiles compileFiles(const std::string& source, const std::string& path) override {
    std::string sourceFolder = narrow(fs::u8path(path).parent_path().wstring());
    if (sourceFolder.empty()) sourceFolder = ".";
    return {folder_.path + "\\include", sourceFolder, source, program(), true, ""};
  }

  std::string compile(const std::vector<std::string>& command) override {
    std::error_code failed;
    fs::create_directories(fs::u8path(folder_.path + "\\work"), failed);
    fs::create_directories(fs::u8path(folder_.path + "\\bin"), failed);
    if (takesClOptions(command[0])) {
      // cl has the Windows headers of its own, which ours must not hide: of
      // ours, only what a project of its IDE would have beside the program.
      for (int i = 0; i < kStudentHeaderCount; ++i)
        if (std::string(kStudentHeaders[i].name) != "stdafx.h") {
          std::error_code ignored;
          fs::remove(fs::u8path(folder_.path + "\\include") / kStudentHeaders[i].name, ignored);
        }
    }
    std::string messages;
    const int compiled = runCollecting(command, folder_.path, &messages);
    if (compiled == 0 && isFile(wide(program()))) return "";
    return compiled < 0 && messages.empty()
               ? "компилятор " + command[0] + " не запустился или не закончил работу"
               : firstCompilerMessages(messages);
  }

  void run(const std::string& input, const RunOptions& options, ProgramRun* run) override {
    const std::string inputFile = folder_.path + "\\input";
    std::ofstream(fs::u8path(inputFile), std::ios::binary) << input;
    // A crash ends the program at once, without the system's dialog: the
    // program inherits this mode (and checks may run side by side, so it
    // stays).
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    runProgram(program(), folder_.path + "\\work", inputFile, options, run);
    run->unsandboxedReason =
        "на Windows — только объект задания с пределами; файлы и сеть программе доступны";
  }

 private:
  std::string program() const { return folder_.path + "\\bin\\program.exe"; }
  BuildFolder folder_;
};

}  // namespace

std::unique_ptr<RunPlatform> makeRunPlatform() {
  return std::make_unique<WindowsRun>();
}

void removeOnInterruption(const std::string&) {}
void keepOnInterruption(const std::string&) {}
