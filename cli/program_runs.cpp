// Students' programs between the runner and the check: a run told in the
// check's terms, the group's programs run with each distinct source compiled
// once, and the group's near copies found among the sources.
#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <tuple>

#include "check.h"
#include "cli_internal.h"
#include "runner.h"
#include "similar.h"
#include "text.h"

namespace {

// Whether a source includes a header in quotes ("#include \"f.h\"", however
// spaced), which the compiler looks for in the source's folder first.
bool includesOwnHeader(const std::string& source) {
  for (std::size_t at = source.find("include"); at != std::string::npos;
       at = source.find("include", at + 1)) {
    std::size_t before = at;
    while (before > 0 && (source[before - 1] == ' ' || source[before - 1] == '\t')) --before;
    if (before == 0 || source[before - 1] != '#') continue;
    std::size_t after = at + 7;
    while (after < source.size() && (source[after] == ' ' || source[after] == '\t')) ++after;
    if (after < source.size() && source[after] == '"') return true;
  }
  return false;
}

// Each end of a run: its word for scripts and its word for a spreadsheet.
struct RunEndWords {
  RunEnd end;
  const char* word;
  const char* russian;
};
constexpr RunEndWords kRunEndWords[] = {
    {RunEnd::NotCompiled, "compile-error", "не компилируется"},
    {RunEnd::NotStarted, "not-started", "не запустилась"},
    {RunEnd::Exited, "exited", "закончилась"},
    {RunEnd::Signalled, "crash", "завершилась аварийно"},
    {RunEnd::TimedOut, "timeout", "не закончилась вовремя"},
    {RunEnd::CpuLimit, "cpu-limit", "предел процессорного времени"},
    {RunEnd::OutputLimit, "output-limit", "предел вывода"},
    {RunEnd::FileSizeLimit, "file-size-limit", "предел размера файла"},
};

// Every occurrence of `from` in text replaced by `to`.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

StudentRun studentRunOf(const ProgramRun& run, const RunOptions& options) {
  StudentRun told;
  told.ran = run.end != RunEnd::NotCompiled && run.end != RunEnd::NotStarted;
  told.ended = runEndedNormally(run);
  for (const RunEndWords& words : kRunEndWords)
    if (words.end == run.end) told.end = words.word;
  told.outcome = runOutcomeText(run, options);
  told.sandboxed = run.sandboxed;
  if (told.ran && !run.sandboxed) told.unsandboxedReason = run.unsandboxedReason;
  told.exitCode = run.exitCode;
  told.signal = run.signal;
  told.compiler = run.compiler;
  told.seconds = run.seconds;
  return told;
}

const char* runEndInRussian(const std::string& end) {
  for (const RunEndWords& words : kRunEndWords)
    if (end == words.word) return words.russian;
  return "";
}

nlohmann::ordered_json runJson(const StudentRun& run) {
  return {{"end", run.end},           {"outcome", run.outcome}, {"ended", run.ended},
          {"exitCode", run.exitCode}, {"signal", run.signal},   {"sandboxed", run.sandboxed},
          {"compiler", run.compiler}, {"seconds", run.seconds}};
}

// What one distinct program did: compiled once and run once for every
// student who handed in the same bytes with the same input.
struct GroupPrograms::Result {
  std::string path;  // the first student's file, which the compiler's messages name
  StudentRun run;
  std::string output;
};

GroupPrograms::GroupPrograms(const RunOptions& options) : options_(options) {}
GroupPrograms::~GroupPrograms() = default;

bool GroupPrograms::operator()(const RosterStudent& student, StudentRun* run, std::string* output) {
  if (!isProgramSource(student.path)) return false;
  std::string source;
  std::string error;
  if (!readProgramSource(student.path, &source, &error)) {
    run->end = "not-started";
    run->outcome = error;
    return true;
  }
  // A header in quotes may come from the source's own folder: the same bytes
  // elsewhere may build another program.
  const std::size_t slash = student.path.find_last_of("/\\");
  const std::string folder = !includesOwnHeader(source) || slash == std::string::npos
                                 ? std::string()
                                 : student.path.substr(0, slash);
  const std::size_t dot = student.path.rfind('.');
  const bool c = dot + 2 == student.path.size() && (student.path.back() | 0x20) == 'c';
  const Key key{c, std::move(source), student.input, folder};
  std::promise<std::shared_ptr<const Result>> promise;
  std::shared_future<std::shared_ptr<const Result>> done;
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = runs_.find(key);
    if (found == runs_.end()) {
      done = promise.get_future().share();
      runs_.emplace(key, done);
      first = true;
    } else {
      done = found->second;
    }
  }
  if (first) {
    RunOptions options = options_;
    options.input = student.input;
    const ProgramRun ran = compileAndRun(student.path, options);
    promise.set_value(std::make_shared<const Result>(
        Result{student.path, studentRunOf(ran, options), ran.output}));
  }
  const std::shared_ptr<const Result> outcome = done.get();
  *run = outcome->run;
  run->outcome = replacedAll(run->outcome, outcome->path, student.path);
  *output = outcome->output;
  return true;
}

std::size_t GroupPrograms::compiled() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return runs_.size();
}

std::vector<SimilarPair> findNearCopies(const Roster& roster, std::vector<StudentCheck>* results,
                                        const std::vector<std::string>& templates,
                                        std::string* html) {
  std::vector<SourceText> sources;
  std::vector<std::size_t> students;  // each source's place in the roster
  for (std::size_t i = 0; i < roster.students.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    SourceText source{s.name, {}, s.path};
    std::string error;
    if (!(*results)[i].run.has_value() || !readProgramSource(s.path, &source.text, &error))
      continue;
    sources.push_back(std::move(source));
    students.push_back(i);
  }
  std::vector<SimilarPair> copied;
  SimilarityOptions options;
  options.templates = templates;
  const std::vector<SimilarPair> pairs =
      sources.size() < 2 ? copied : findSimilarPairs(sources, options);
  if (html != nullptr) *html = similarHtml(sources, pairs);
  for (SimilarPair pair : pairs) {
    if (!pair.reported()) break;  // the reported pairs come first
    pair.a = students[pair.a];
    pair.b = students[pair.b];
    (*results)[pair.a].nearCopies.push_back(pair.b);
    (*results)[pair.b].nearCopies.push_back(pair.a);
    copied.push_back(std::move(pair));
  }
  return copied;
}
