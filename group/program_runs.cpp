// Students' programs between the runner and the check: a run told in the
// check's terms, the group's programs run with each distinct source compiled
// once, and the group's near copies found among the sources.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <tuple>

#include "evaluation.h"
#include "group.h"
#include "run_end.h"
#include "runner.h"
#include "similar.h"
#include "text.h"

namespace {

// A student's program is at most this long.
constexpr std::size_t kMaxSource = 4u << 20;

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

// Every occurrence of `from` in text replaced by `to`.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

bool readProgramSource(const std::string& path, std::string* text, std::string* error) {
  std::string reason;
  switch (readRegularFile(path, kMaxSource, text, &reason)) {
    case FileRead::Read:
      return true;
    case FileRead::NotOpened:
      *error = "не удаётся открыть файл " + shown(path) + ": " + reason;
      break;
    case FileRead::NotRead:
      *error = "не удаётся прочитать файл " + shown(path) + ": " + reason;
      break;
    case FileRead::TooLong:
      *error = "файл " + shown(path) + " длиннее 4 МБ: это не программа студента";
      break;
  }
  return false;
}

nlohmann::ordered_json similarPairJson(const std::string& a, const std::string& b,
                                       const SimilarPair& pair) {
  nlohmann::ordered_json regions = nlohmann::ordered_json::array();
  for (const MatchingRegion& r : pair.regions)
    regions.push_back({{"a", {r.firstA, r.lastA}}, {"b", {r.firstB, r.lastB}}});
  const nlohmann::ordered_json confidence =
      pair.confidence == Confidence::Copied   ? nlohmann::ordered_json("copied")
      : pair.confidence == Confidence::Likely ? nlohmann::ordered_json("likely")
                                              : nlohmann::ordered_json();
  return {{"a", a},
          {"b", b},
          {"similarity", std::round(pair.similarity * 1000) / 1000},  // three decimals
          {"confidence", confidence},
          {"reasons", pair.reasons},
          {"regions", std::move(regions)}};
}

std::string confidenceText(Confidence confidence) {
  return confidence == Confidence::Copied   ? "почти наверняка списано"
         : confidence == Confidence::Likely ? "похоже"
                                            : "";
}

StudentRun studentRunOf(const ProgramRun& run, const RunOptions& options) {
  StudentRun told;
  told.ran = run.end != RunEnd::NotCompiled && run.end != RunEnd::NotStarted;
  told.ended = runEndedNormally(run);
  told.end = runEndNames(run.end).word;
  told.outcome = runOutcomeText(run, options, unfinishedTableWords(run.output));
  told.sandboxed = run.sandboxed;
  if (told.ran && !run.sandboxed) told.unsandboxedReason = run.unsandboxedReason;
  if (told.ran) told.ungroupedReason = run.ungroupedReason;
  told.exitCode = run.exitCode;
  told.signal = run.signal;
  told.compiler = run.compiler;
  told.seconds = run.seconds;
  return told;
}

RunOptions tableRunOptions(RunOptions options, const TableParams& params) {
  options.answers = {true, params.a, params.b, params.E, params.N};
  return options;
}

const char* runEndInRussian(const std::string& end) {
  for (const RunEndNames& names : kRunEndNames)
    if (end == names.word) return names.russian;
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
  // Without an input the program is answered the parameters of its table
  // (the entry's, or the course's): one run for each.
  const TableParams params =
      student.entry < 0 ? TableParams{} : student.params.value_or(entryParams(student.entry));
  const std::string answered =
      student.entry < 0 ? std::string() : "\x01" + formatParameters(params);
  std::promise<std::shared_ptr<const Result>> promise;
  std::shared_future<std::shared_ptr<const Result>> done;
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Key key{c, source, student.input.empty() ? answered : student.input, folder};
    sources_.emplace(student.path, std::move(source));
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
    RunOptions options = student.entry < 0 ? options_ : tableRunOptions(options_, params);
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

const std::string* GroupPrograms::source(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = sources_.find(path);
  return found == sources_.end() ? nullptr : &found->second;
}

std::vector<SimilarPair> findNearCopies(const Roster& roster, const GroupPrograms& programs,
                                        std::vector<StudentCheck>* results,
                                        const std::vector<std::string>& templates,
                                        std::string* html) {
  std::vector<SourceText> sources;
  std::vector<std::size_t> students;  // each source's place in the roster
  for (std::size_t i = 0; i < roster.students.size(); ++i) {
    const RosterStudent& s = roster.students[i];
    const std::string* text = programs.source(s.path);
    if (!(*results)[i].run.has_value() || text == nullptr) continue;
    sources.push_back({s.name, *text, s.path});
    students.push_back(i);
  }
  std::vector<SimilarPair> copied;
  SimilarityOptions options;
  options.templates = templates;
  PairScores scores;
  const std::vector<SimilarPair> pairs =
      sources.size() < 2 ? copied : findSimilarPairs(sources, options, &scores);
  if (html != nullptr) *html = similarHtml(sources, pairs, &scores, options.threshold);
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
