// The parts of compiling and running a student's program that are the same
// everywhere: which files are programs, the prepared source, the compiler's
// messages and the run's end in words.
#include "runner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "runner_internal.h"
#include "text.h"

namespace {

// Only `text` is lowered, so `end` must be given in lower case: "LAB.CPP" ends with ".cpp".
bool endsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// A file name inside a #line directive: backslashes and quotes escaped.
std::string lineDirectiveName(const std::string& path) {
  // Inside the directive's quotes a lone backslash would start an escape sequence, so C:\lab\a.c
  // has to be written C:\\lab\\a.c.
  std::string quoted;
  for (char c : path) {
    if (c == '\\' || c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

// The largest source (and header beside it) read, and how many headers.
constexpr std::uintmax_t kLargestSource = 4u << 20;
constexpr int kMostHeaders = 64;

bool isSpaceAt(const std::string& text, std::size_t i) {
  return i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f');
}

// Text of the machine's or a compiler's own (a student's `#error`, a path)
// made safe for a terminal: every control and bidirectional character
// escaped, the lines kept.
std::string printableLines(const std::string& text) {
  std::string safe;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    safe += printableText(std::string_view(text).substr(start, end - start));
    if (end < text.size()) safe += '\n';
    start = end + 1;
  }
  return safe;
}

}  // namespace

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// `void main(` made `int main(`: C++ refuses the first, and in C its exit
// status would be whatever was left in a register.
std::string withIntMain(std::string text) {
  for (std::size_t at = text.find("void"); at != std::string::npos;
       at = text.find("void", at + 4)) {
    // Keeps "avoid" and the like from matching. The cast is needed because isalnum is undefined
    // for negative values, which Cyrillic bytes can be where char is signed.
    const bool wordStart =
        at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
    std::size_t i = at + 4;
    if (!wordStart || !isSpaceAt(text, i)) continue;
    while (isSpaceAt(text, i)) ++i;
    if (text.compare(i, 4, "main") != 0) continue;
    i += 4;
    while (isSpaceAt(text, i)) ++i;
    // Only the word itself is replaced, so line breaks stay and the compiler's line numbers still
    // fit the student's file. Requiring the parenthesis leaves names such as main2 alone.
    if (i < text.size() && text[i] == '(') text.replace(at, 4, "int");
  }
  return text;
}

// Case is ignored, so a name ending in ".C" counts as C here, not C++.
bool isProgramSource(std::string_view path) {
  return endsWith(path, ".c") || isCxxSource(path);
}

bool isCxxSource(std::string_view path) {
  return endsWith(path, ".cpp") || endsWith(path, ".cc") || endsWith(path, ".cxx");
}

std::string readSourceFile(const std::string& path, std::string* text, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path file = fs::u8path(path);
  std::error_code failed;
  const fs::file_status status = fs::symlink_status(file, failed);
  if (!failed && fs::is_symlink(status)) {
    // A link is followed only to a file beside it, in its own folder.
    const fs::path target = fs::canonical(file, failed);
    const fs::path folder =
        fs::canonical(file.parent_path().empty() ? "." : file.parent_path(), failed);
    if (failed || target.parent_path() != folder)
      return *error = "программа '" + path + "' — ссылка за пределы своей папки";
  }
  if (failed || !fs::is_regular_file(fs::status(file, failed)))
    return *error = "программа '" + path + "' — не обычный файл (устройство, канал или папка)";
  // The one bounded reader of a user's file: a file that grows past the bound
  // while it is read is refused as one that was larger.
  std::string reason;
  switch (readRegularFile(path, kLargestSource, text, &reason)) {
    case FileRead::Read:
      return "";
    case FileRead::TooLong:
      return *error =
                 "программа '" + path + "' больше " + std::to_string(kLargestSource >> 10) + " КиБ";
    case FileRead::NotOpened:
    case FileRead::NotRead:
      break;
  }
  return *error = "не удаётся прочитать программу '" + path + "'";
}

std::vector<std::string> unseenIncludes(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    const std::size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || line[open] != '"') continue;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    const bool header = endsWith(name, ".h") || endsWith(name, ".hpp");
    if (name.empty() || (header && name.find_first_of("/\\") == std::string::npos)) continue;
    names.push_back(name);
  }
  return names;
}

std::string writeBuildFolder(const std::string& dir, const std::string& path,
                             const std::string& text, std::string* error) {
  const std::string source = "#line 1 \"" + lineDirectiveName(path) + "\"\n" + withIntMain(text);
  namespace fs = std::filesystem;
  const fs::path folder = fs::u8path(dir);
  std::error_code failed;
  fs::create_directories(folder / "include", failed);
  fs::create_directories(folder / "headers", failed);
  const fs::path copy = folder / (isCxxSource(path) ? "program.cpp" : "program.c");
  std::ofstream(copy, std::ios::binary) << source;
  for (int i = 0; i < kStudentHeaderCount; ++i)
    std::ofstream(folder / "include" / kStudentHeaders[i].name, std::ios::binary)
        << kStudentHeaders[i].text;
  // The headers beside the source, and only they: the compiler sees nothing
  // else of the student's folder (nor another student's program).
  fs::path sourceFolder = fs::u8path(path).parent_path();
  if (sourceFolder.empty()) sourceFolder = ".";
  int headers = 0;
  std::error_code listing;
  for (auto it = fs::directory_iterator(sourceFolder, listing);
       !listing && it != fs::directory_iterator() && headers < kMostHeaders;
       it.increment(listing)) {
    const std::string name = it->path().filename().string();
    if (!endsWith(name, ".h") && !endsWith(name, ".hpp")) continue;
    std::string header, refused;
    std::error_code linkFailed;
    if (!fs::is_symlink(it->symlink_status(linkFailed)) && !linkFailed &&
        readSourceFile(it->path().string(), &header, &refused).empty()) {
      std::ofstream(folder / "headers" / it->path().filename(), std::ios::binary) << header;
      ++headers;
    }
  }
  if (failed || !fs::exists(copy)) {
    *error = "не удаётся записать во временную папку " + dir;
    return "";
  }
  // UTF-8, as every path here: a Windows user's temporary folder may be
  // named in Russian.
  const auto text8 = copy.u8string();
  return std::string(text8.begin(), text8.end());
}

std::string programInput(const std::string& source, const RunOptions& options, std::string* typed) {
  typed->clear();
  if (!options.input.empty() || !options.answers.known) return options.input;
  return answeredInput(source, options.answers, typed);
}

std::string firstCompilerMessages(const std::string& output) {
  constexpr int kMessages = 5;
  std::istringstream lines(output);
  std::string line;
  std::string errors;
  std::string all;
  int count = 0;
  int allCount = 0;
  while (std::getline(lines, line) && count < kMessages) {
    // "file:6:3: error:", "fatal error:", "file(6): error C2143:", but not a
    // line that names a file called error.c.
    if (line.find(": error") != std::string::npos || line.find(" error:") != std::string::npos ||
        line.find("undefined reference") != std::string::npos) {
      errors += line + "\n";
      ++count;
    }
    // The fallback when no line looks like an error: the first ten lines of whatever the compiler
    // said.
    if (allCount++ < 2 * kMessages) all += line + "\n";
  }
  return count > 0 ? errors : all;
}

bool takesClOptions(const std::string& compiler) {
  const std::size_t slash = compiler.find_last_of("/\\");
  std::string stem = compiler.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return stem == "cl" || stem == "clang-cl";
}

namespace {

// gcc's options of every compile: no warnings, no optimisation, the output,
// the language's standard.
std::vector<std::string> gccOptions(const std::string& compiler, bool cxx,
                                    const std::string& output) {
  std::vector<std::string> command = {compiler, "-w", "-O0", "-o", output};
  if (cxx)
    command.insert(command.end(), {"-std=gnu++17", "-fpermissive"});
  else
    command.push_back("-std=gnu11");
  return command;
}

}  // namespace

std::vector<std::string> watchCompileCommand(const std::string& compiler, bool cxx,
                                             const std::string& source, const std::string& object) {
  // Always as C (a C++ compiler told so): C++'s front end takes several
  // times as long over the same few functions.
  std::vector<std::string> command = gccOptions(compiler, false, object);
  if (cxx) command.insert(command.end() - 1, {"-x", "c"});
  command.insert(command.end(), {"-c", source});
  return command;
}

std::vector<std::string> compileCommand(const std::string& compiler, bool cxx,
                                        const CompileFiles& files) {
  if (takesClOptions(compiler))
    return {compiler, "/nologo",     "/w", "/EHsc",       "/Od",       "/Fe" + files.program,
            "/I",     files.include, "/I", files.headers, files.source};
  std::vector<std::string> command = gccOptions(compiler, cxx, files.program);
  command.insert(command.end(), {files.ownHeadersFirst ? "-idirafter" : "-I", files.include,
                                 "-iquote", files.headers, files.source});
  if (!files.watch.empty()) command.push_back(files.watch);
  command.push_back("-lm");
  return command;
}

std::string chooseCompiler(bool cxx, const RunOptions& options, std::string* error) {
  const std::string& chosen = cxx ? options.cxxCompiler : options.cCompiler;
  if (!chosen.empty()) {
    std::string found = findOnPath(chosen);
    if (found.empty()) *error = "компилятор '" + chosen + "' не найден";
    return found;
  }
  std::string names;
  const auto& candidates = cxx ? kCxxCompilers : kCCompilers;
  for (std::size_t i = 0; i < std::size(candidates); ++i) {
    std::string found = findOnPath(candidates[i]);
    if (!found.empty()) return found;
    names += (i == 0                           ? ""
              : i + 1 == std::size(candidates) ? " или "
                                               : ", ") +
             std::string(candidates[i]);
  }
  // No fault of the student's: what to install, and how to check without.
#ifdef _WIN32
  constexpr const char* kInstall = "установите MinGW-w64 (gcc и g++ в PATH) или Visual Studio";
#else
  constexpr const char* kInstall = "установите gcc";
#endif
  *error = std::string(cxx ? "не найден компилятор C++ (" : "не найден компилятор C (") + names +
           "): " + kInstall + " или проверьте вывод программы: serieslab check K файл";
  return "";
}

ProgramRun compileAndRun(const std::string& path, const RunOptions& options) {
  ProgramRun run;
  run.end = RunEnd::NotCompiled;
  const std::unique_ptr<RunPlatform> platform = makeRunPlatform();
  const std::string folder = platform->makeFolder(&run.problem);
  if (folder.empty()) return run;
  const bool cxx = isCxxSource(path);
  run.compiler = chooseCompiler(cxx, options, &run.problem);
  if (run.compiler.empty()) {
    run.end = RunEnd::NotStarted;  // no fault of the program's
    return run;
  }
  // The source read once: copied, asked what it reads, and searched for what
  // it includes.
  std::string text;
  if (!readSourceFile(path, &text, &run.problem).empty()) return run;
  const std::string source = writeBuildFolder(folder, path, text, &run.problem);
  if (source.empty()) return run;
  std::string typed;
  const std::string input = programInput(text, options, &typed);
  platform->compileThenRun(compileCommand(run.compiler, cxx, platform->compileFiles(source, path)),
                           input, options, &run);
  if (run.end != RunEnd::NotCompiled) run.typed = typed;
  // A program split into files that include one another, or one that
  // includes another's: why its compiler found nothing.
  if (run.end == RunEnd::NotCompiled)
    for (const std::string& name : unseenIncludes(text))
      if (run.problem.find(name) != std::string::npos) {
        if (!run.problem.empty() && run.problem.back() != '\n') run.problem += '\n';
        run.problem += "#include \"" + name +
                       "\": компилятору видны только сам исходник и заголовки (.h, .hpp) из его "
                       "папки\n";
      }
  return run;
}

// The exit code plays no part: a program that returns 3 has also ended normally.
bool runEndedNormally(const ProgramRun& run) {
  return run.end == RunEnd::Exited;
}

const RunEndNames& runEndNames(RunEnd end) {
  for (const RunEndNames& names : kRunEndNames)
    if (names.end == end) return names;
  return kRunEndNames[0];
}

std::string runOutcomeText(const ProgramRun& run, const RunOptions& options,
                           const std::string& where) {
  std::string text;
  switch (run.end) {
    case RunEnd::NotCompiled:
      return std::string(runEndNames(run.end).verdict) + ":\n" + printableLines(run.problem);
    case RunEnd::NotStarted:
      return "программа не запускается: " + printableLines(run.problem);
    case RunEnd::Exited:
      text = "программа закончилась с кодом " + std::to_string(run.exitCode);
      break;
    case RunEnd::Signalled:
      text = "программа завершилась аварийно: " + signalWords(run.signal);
      break;
    case RunEnd::TimedOut:
      text = "программа не закончилась за " + shortNumber(options.timeLimit) + " с" + where;
      break;
    case RunEnd::CpuLimit:
      text = "программа исчерпала предел процессорного времени" + where;
      break;
    case RunEnd::OutputLimit:
      text = "программа напечатала больше " + std::to_string(options.outputLimit >> 10) +
             " КиБ; прочитано только это";
      break;
    case RunEnd::FileSizeLimit:
      text = "программа превысила предел размера файла";
      break;
    case RunEnd::MemoryLimit: {
      const std::string limit = run.memoryLimitMebibytes > 0
                                    ? " (" + shortNumber(run.memoryLimitMebibytes) + " МиБ" +
                                          (run.allocationFailed ? " на процесс)" : ")")
                                    : "";
      text = run.allocationFailed ? "программе не выделена память сверх её предела" + limit +
                                        ", и она завершилась аварийно: " + signalWords(run.signal)
                                  : "её процессы заняли больше памяти, чем ей дано" + limit;
      break;
    }
  }
  // The verdict first, as a judge gives it (an exit status other than 0 is
  // an error of the run), then what was used.
  const char* verdict = run.end == RunEnd::Exited && run.exitCode != 0
                            ? runEndNames(RunEnd::Signalled).verdict
                            : runEndNames(run.end).verdict;
  char used[64];
  if (run.peakMebibytes >= 0)
    std::snprintf(used, sizeof used, " (%.2f с, %.1f МиБ)", run.seconds, run.peakMebibytes);
  else
    std::snprintf(used, sizeof used, " (%.2f с)", run.seconds);
  if (!run.typed.empty()) text += "; введено: " + run.typed;
  return verdict + std::string(used) + ": " + text +
         (run.sandboxed ? " (в песочнице)"
                        : " (без песочницы: " + printableLines(run.unsandboxedReason) + ")");
}
