// `serieslab check --group ROSTER`: the roster read and checked, whose run and
// reports are group/'s, with a progress bar while a large group is checked;
// and the same for a roster made otherwise (a downloaded assignment's).
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_internal.h"
#include "group.h"
#include "runner.h"
#include "text.h"

namespace {

constexpr std::size_t kProgressStudents = 50;  // a smaller group is checked in a moment
constexpr std::size_t kProgressWidth = 40;

// The bar on standard error, redrawn as students are done and wiped at the
// end, so that what stays on the terminal is the report alone.
class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() {
    if (!drawn_) return;
    std::string wipe(lineWidth_ + 2, ' ');
    wipe.front() = wipe.back() = '\r';
    writeText(stderr, wipe);
  }

  void update(std::size_t done) {
    if (!shown_) return;
    const std::size_t filled = done * kProgressWidth / total_;
    if (drawn_ && filled == filled_ && done != total_) return;
    filled_ = filled;
    const std::string line = "Проверено " + std::to_string(done) + " из " + std::to_string(total_) +
                             " [" + std::string(filled, '#') +
                             std::string(kProgressWidth - filled, '.') + "]";
    lineWidth_ = displayWidth(line);
    writeText(stderr, "\r" + line);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::size_t filled_ = 0;
  std::size_t lineWidth_ = 0;
};

// Why the results may not be written to `output`: it is the roster or a file
// the roster names, under whatever name; "" where it is neither.
std::string overwrittenInput(const std::string& output, const std::string& rosterPath,
                             const Roster& roster) {
  FileIdentity target;
  if (!fileIdentity(output, &target)) return "";  // a new file
  FileIdentity input;
  if (fileIdentity(rosterPath, &input) && input == target) return "это сам список";
  for (const RosterStudent& s : roster.students) {
    if (!s.path.empty() && fileIdentity(s.path, &input) && input == target)
      return "это файл студента " + printableText(s.name) + " (строка " + std::to_string(s.line) +
             " списка)";
  }
  return "";
}

// Why the results could not be written to `output` once the run is over: a
// folder by that name, or a folder it cannot be written into; "" where a file
// can be made beside it (and so renamed over it). A group of programs takes
// minutes: that is found before, not after them.
std::string unwritableOutput(const std::string& output) {
  std::error_code error;
  const std::filesystem::path path(std::u8string(output.begin(), output.end()));
  if (std::filesystem::is_directory(path, error)) return "это папка, а не файл";
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
    return "";  // a device or a pipe, written as it is
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string probe = output + ".serieslab-" + std::to_string(attempt);
    const std::filesystem::path probePath(std::u8string(probe.begin(), probe.end()));
    if (std::filesystem::exists(probePath, error)) continue;
    std::FILE* file = openFile(probe, "wb");
    if (file == nullptr) return fileFailureReason(errno, true);
    std::fclose(file);
    std::filesystem::remove(probePath, error);
    return "";
  }
  return "";
}

}  // namespace

int groupError(const std::string& rosterPath, bool json, const std::string& message) {
  writeText(stderr, "serieslab check: " + message + "\n");
  if (json)
    writeText(stdout, jsonText({{"roster", rosterPath},
                                {"status", exitStatus(Outcome::CannotCheck)},
                                {"error", message}}));
  return exitStatus(Outcome::CannotCheck);
}

// check --group ROSTER: the command, with the options of the programs' runs
// and the number of threads (0: one a processor); returns the exit status.
int groupCommand(const std::string& rosterPath, bool json, const std::string* csvPath,
                 const RunOptions& options, unsigned jobs, const CourseSetting& course,
                 const std::vector<std::string>& templates, const std::string* htmlPath,
                 bool allowOutside) {
  Roster roster;
  std::string error;
  if (!readRoster(rosterPath, &roster, &error, course.given))
    return groupError(rosterPath, json, "список " + printableText(rosterPath) + ": " + error);
  // Files outside the roster's folder are the students' errors unless allowed.
  if (!allowOutside)
    for (RosterStudent& student : roster.students)
      if (student.problem.empty()) student.problem = outsideRosterFolder(rosterPath, student.path);
  applyCourse(course, &roster);
  std::vector<StudentCheck> results;
  return checkRosterGroup(rosterPath, roster, json, csvPath, options, jobs, &results, {}, templates,
                          htmlPath);
}

int checkRosterGroup(const std::string& rosterPath, const Roster& roster, bool json,
                     const std::string* csvPath, const RunOptions& options, unsigned jobs,
                     std::vector<StudentCheck>* checked,
                     const std::function<void(std::vector<StudentCheck>*)>& amend,
                     const std::vector<std::string>& templates, const std::string* htmlPath) {
  for (const auto& [option, path] : {std::pair{"--csv", csvPath}, {"--html", htmlPath}}) {
    if (path == nullptr) continue;
    if (const std::string why = overwrittenInput(*path, rosterPath, roster); !why.empty())
      return groupError(rosterPath, json,
                        std::string(option).append(" ").append(shown(*path)) + ": " + why +
                            "; результаты не записаны");
    if (const std::string why = unwritableOutput(*path); !why.empty())
      return groupError(
          rosterPath, json,
          "не удаётся записать " + shown(*path) + ": " + why + "; группа не проверялась");
  }
  std::vector<StudentCheck>& results = *checked;
  GroupPrograms programs(options);
  {
    ProgressBar bar(roster.students.size(),
                    roster.students.size() >= kProgressStudents && showsColours(stderr));
    results = checkGroup(
        roster, jobs, [&bar](std::size_t done) { bar.update(done); },
        [&programs](const RosterStudent& student, StudentRun* run, std::string* output) {
          return programs(student, run, output);
        });
  }
  if (amend) amend(&results);
  std::string html;
  const std::vector<SimilarPair> copied =
      findNearCopies(roster, programs, &results, templates, htmlPath == nullptr ? nullptr : &html);
  writeText(stdout, json ? groupJson(rosterPath, roster, results, copied)
                         : groupText(roster, results, copied));
  if (csvPath != nullptr && !writeOutputFile(*csvPath, groupCsv(roster, results, copied)))
    return exitStatus(Outcome::CannotCheck);
  if (htmlPath != nullptr && !writeOutputFile(*htmlPath, html))
    return exitStatus(Outcome::CannotCheck);
  return exitStatus(groupStatus(results));
}
