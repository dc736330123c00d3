// A whole group at once: every student's file checked on the process's processors exactly as
// the single check does it, outputs that are the same found, and what the
// group came to. The roster is read in roster.cpp.
#include "group.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "base.h"
#include "text.h"

namespace {

// What finds outputs that are the same: a hash of the bytes with every line
// end (CR LF, CR, LF) as LF.
std::uint64_t outputHash(const std::string& bytes) {
  Fnv1a hash;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      hash.add('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      hash.add(static_cast<unsigned char>(bytes[i]));
    }
  }
  return hash.value();
}

// The first sentence of a diagnosis's message: up to the first full stop
// that ends a word (not the one inside a number).
std::string firstSentence(const std::string& message) {
  for (std::size_t i = message.find('.'); i != std::string::npos; i = message.find('.', i + 1))
    if (i + 1 == message.size() || message[i + 1] == ' ') return message.substr(0, i + 1);
  return message;
}

// An output checked against the student's entry, or where the roster gives
// none, against the variant found from it (what was found in *found).
FileCheck checkAgainst(const Roster& roster, const RosterStudent& student, const StudentRun* run,
                       const std::string& bytes, std::string* found) {
  int k = student.entry;
  TableParams params = k >= 0 ? student.params.value_or(entryParams(k)) : TableParams{};
  if (k < 0) {
    ReadColumns columns;
    VariantSearch search;
    if (readColumns(bytes, &columns, &search.problem))
      search = roster.courseVariants.empty() ? searchCatalogue(columns)
                                             : searchCourse(columns, roster.courseVariants);
    if (!search.problem.empty()) {
      FileCheck none;
      none.error = "вариант не указан, а по выводу его не узнать: " + search.problem;
      return none;
    }
    const VariantCandidate& candidate = search.candidates.front();
    k = candidate.entry;
    params = candidate.params;
    *found = describeCandidate(candidate);
  }
  return run != nullptr ? checkProgramOutput(k, params, *run, bytes) : checkBytes(k, params, bytes);
}

// One student's file checked, or their program run and what it printed
// checked; *hash that of the output, where there was one.
StudentCheck checkStudent(const Roster& roster, const RosterStudent& student,
                          const StudentProgramRunner& runProgram, std::uint64_t* hash) {
  StudentCheck result;
  if (!student.problem.empty()) {
    result.error = "строка " + std::to_string(student.line) + " списка: " + student.problem;
    return result;
  }
  StudentRun run;
  std::string output;
  if (runProgram && runProgram(student, &run, &output)) {
    if (run.ran) *hash = outputHash(output);
    std::string found;
    result = studentCheckOf(checkAgainst(roster, student, &run, output, &found));
    result.found = std::move(found);
    result.run = std::move(run);
    return result;
  }
  const std::string name = printableText(student.path);
  std::string reason;
  std::FILE* file = openRegularFile(student.path, &reason);
  if (file == nullptr) {
    result.error = "не удаётся открыть " + name + ": " + reason;
    return result;
  }
  std::string bytes;
  const bool read = readStudentOutput(file, name, &bytes, &result.error);
  std::fclose(file);
  if (!read) return result;
  *hash = outputHash(bytes);
  std::string found;
  result = studentCheckOf(checkAgainst(roster, student, nullptr, bytes, &found));
  result.found = std::move(found);
  return result;
}

}  // namespace

StudentCheck studentCheckOf(const FileCheck& checked) {
  StudentCheck result;
  result.status = checked.status;
  result.error = checked.error;
  if (checked.status == Outcome::CannotCheck) return result;
  result.matchedRows = checked.report.matchedRows;
  result.referenceRows = checked.report.referenceRows;
  if (!changedParameters(checked.report.entry, checked.report.params).empty())
    result.params = formatParameters(checked.report.params);
  result.doubleTable = checked.status == Outcome::Match && checked.report.doubleValues > 0;
  // A mistake named for several columns is one mistake of the student's.
  for (const Diagnosis& d : checked.report.diagnoses) {
    const std::string name = mistakeName(d.mistake);
    const std::string explanation = firstSentence(d.message);
    if (std::find(result.diagnoses.begin(), result.diagnoses.end(), name) == result.diagnoses.end())
      result.diagnoses.push_back(name);
    if (std::find(result.explanations.begin(), result.explanations.end(), explanation) ==
        result.explanations.end())
      result.explanations.push_back(explanation);
    if (std::find(result.messages.begin(), result.messages.end(), d.message) ==
        result.messages.end())
      result.messages.push_back(d.message);
  }
  return result;
}

std::vector<StudentCheck> checkGroup(const Roster& roster, unsigned threads,
                                     const std::function<void(std::size_t done)>& progress,
                                     const StudentProgramRunner& runProgram) {
  const std::size_t count = roster.students.size();
  std::vector<StudentCheck> results(count);
  std::vector<std::uint64_t> hashes(count);
  std::mutex progressMutex;
  std::size_t done = 0;
  // A result goes to its student's place, so the order is the roster's
  // whatever finishes first.
  forEachIndex(count, threads, [&](std::size_t i) {
    results[i] = checkStudent(roster, roster.students[i], runProgram, &hashes[i]);
    if (progress) {
      const std::lock_guard<std::mutex> lock(progressMutex);
      progress(++done);
    }
  });
  // Wrong outputs that are the same, line ends aside: each names the others.
  std::multimap<std::uint64_t, std::size_t> wrong;
  for (std::size_t i = 0; i < count; ++i)
    if (results[i].status == Outcome::Differs) wrong.emplace(hashes[i], i);
  for (const auto& [hash, i] : wrong) {
    const auto [first, last] = wrong.equal_range(hash);
    for (auto other = first; other != last; ++other)
      if (other->second != i) results[i].sameOutputAs.push_back(other->second);
  }
  return results;
}

GroupSummary summarizeGroup(const std::vector<StudentCheck>& results) {
  GroupSummary summary;
  std::map<std::string, int> counts;
  for (const StudentCheck& r : results) {
    ++summary.students;
    if (r.status == Outcome::Match) ++summary.passed;
    if (r.status == Outcome::CannotCheck) ++summary.notChecked;
    // Once a student, however many times the check named it.
    std::set<std::string> named(r.diagnoses.begin(), r.diagnoses.end());
    for (const std::string& name : named) ++counts[name];
  }
  summary.mistakes.assign(counts.begin(), counts.end());
  std::stable_sort(summary.mistakes.begin(), summary.mistakes.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return summary;
}

Outcome groupStatus(const std::vector<StudentCheck>& results) {
  return std::any_of(results.begin(), results.end(),
                     [](const StudentCheck& r) { return r.status != Outcome::Match; })
             ? Outcome::Differs
             : Outcome::Match;
}
