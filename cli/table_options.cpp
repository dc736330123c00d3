// The table a command works on: K, an entry of the catalogue or with
// --course FILE the course's variant K, at the parameters the course and the
// options --a, --b, --rows, --n, --n0 and --e give it.
#include <map>
#include <string>
#include <string_view>

#include "cli_internal.h"
#include "course.h"

namespace {

// Turns the table options into the parameters a table is computed with. loadCourse and
// optionChanges read the command line and serve two paths: chooseTable settles one K, and
// courseSetting gathers the same input for applyCourse, which goes through a whole roster.
// chooseTable has to succeed before computeChosenTable uses its choice. On those paths a bad
// option is reported through usageError and ends in false, while applyCourse stores a problem with
// the student and goes on.
struct ParameterOption {
  std::string_view option;
  Parameter parameter;
};

// Both tableOptions and optionChanges run over this array, so a parameter added here is listed and
// read alike.
constexpr ParameterOption kParameterOptions[] = {
    {"--a", Parameter::A}, {"--b", Parameter::B},   {"--rows", Parameter::Rows},
    {"--n", Parameter::N}, {"--n0", Parameter::N0}, {"--e", Parameter::E},
};

}  // namespace

// Built on the first call and kept, so the reference stays valid for later callers.
const std::vector<std::string_view>& tableOptions() {
  static const std::vector<std::string_view> options = [] {
    std::vector<std::string_view> all{"--course"};
    for (const ParameterOption& o : kParameterOptions) all.push_back(o.option);
    return all;
  }();
  return options;
}

bool parameterOptionsGiven(const Arguments& args) {
  for (std::string_view option : tableOptions())
    if (args.value(option) != nullptr) return true;
  return false;
}

// Having no --course is a success: *given turns false and the course is left untouched.
bool loadCourse(const Arguments& args, Course* course, bool* given) {
  const std::string_view* file = args.value("--course");
  *given = file != nullptr;
  if (file == nullptr) return true;
  if (file->empty()) {
    usageError("пустое имя файла после --course");
    return false;
  }
  std::string error;
  if (!readCourse(std::string(*file), course, &error)) {
    usageError("файл курса " + shown(*file) + ": " + error);
    return false;
  }
  return true;
}

bool optionChanges(const Arguments& args, ParameterChanges* changes) {
  for (const ParameterOption& o : kParameterOptions) {
    const std::string_view* text = args.value(o.option);
    if (text == nullptr) continue;
    std::string error;
    if (!setParameter(o.parameter, *text, changes, &error)) {
      usageError(std::string(o.option) + ": " + error);
      return false;
    }
  }
  return true;
}

// A course that fails to load stops the chain, so the user sees one error, not two.
bool courseSetting(const Arguments& args, CourseSetting* setting) {
  return loadCourse(args, &setting->course, &setting->given) &&
         optionChanges(args, &setting->options);
}

void applyCourse(const CourseSetting& setting, Roster* roster) {
  // A table that cannot be computed is said once for all who share it.
  std::map<std::string, std::string> problems;
  for (RosterStudent& s : roster->students) {
    // A student who already has a problem keeps that first message.
    if (!s.problem.empty()) continue;
    ParameterChanges changes;
    if (setting.given) {
      const CourseVariant* variant = findVariant(setting.course, s.variant);
      if (variant == nullptr) {
        s.problem = "в файле курса нет варианта " + std::to_string(s.variant);
        continue;
      }
      s.entry = variant->entry;
      changes = mergedChanges(setting.course.defaults, variant->changes);
    }
    std::string error;
    // Values from the roster are set on top of the course's changes, and the first one refused
    // ends the loop.
    for (std::size_t p = 0; p < std::size(kParameters) && error.empty(); ++p)
      if (!s.parameters[p].empty()) setParameter(kParameters[p], s.parameters[p], &changes, &error);
    if (!error.empty()) {
      s.problem = error;
      continue;
    }
    const TableParams params = changedParams(s.entry, changes, setting.options);
    // Parameters equal to the entry's own need no trial computation, and s.params stays as it was.
    if (sameParams(params, entryParams(s.entry))) continue;
    const std::string key = std::to_string(s.entry) + " " + formatParameters(params);
    // An empty string under a key means the table can be computed. Thirty students with the same
    // entry and parameters cost one computation.
    auto [known, fresh] = problems.try_emplace(key);
    if (fresh) {
      ValueTable table;
      // A failure without a message gets a text of its own, or it would pass for a success below.
      if (!courseTable(s.entry, params, &table, &known->second) && known->second.empty())
        known->second = "таблицы нет";
    }
    if (!known->second.empty())
      s.problem = "таблицы с такими параметрами нет: " + known->second;
    else
      s.params = params;
  }
}

bool chooseTable(const Arguments& args, std::string_view word, TableChoice* choice) {
  Course course;
  bool withCourse = false;
  ParameterChanges options;
  if (!loadCourse(args, &course, &withCourse) || !optionChanges(args, &options)) return false;
  if (withCourse) {
    int number = 0;
    // A word that is not a number and a number the course lacks both end as a null variant, with
    // one message for both.
    const CourseVariant* variant =
        parseWholeValue(word, &number) ? findVariant(course, number) : nullptr;
    if (variant == nullptr) {
      usageError("в файле курса нет варианта " + shown(word));
      return false;
    }
    choice->entry = variant->entry;
    choice->variant = number;
    choice->params =
        changedParams(variant->entry, course.defaults, mergedChanges(variant->changes, options));
  } else {
    if (!parseEntry(word, &choice->entry)) {
      noEntry(word);
      return false;
    }
    // A variant of -1 marks a plain catalogue entry; plotCommand tests for it when it picks the K
    // to print.
    choice->variant = -1;
    choice->params = changedParams(choice->entry, options);
  }
  // Checked here, before any table is computed, because termsCommand never calls
  // computeChosenTable.
  const std::string problem = parameterProblem(choice->params);
  if (!problem.empty()) {
    usageError("таблицы с такими параметрами нет: " + problem);
    return false;
  }
  return true;
}

bool computeChosenTable(const TableChoice& choice, ValueTable* table) {
  std::string problem;
  if (courseTable(choice.entry, choice.params, table, &problem)) return true;
  usageError("таблицы с такими параметрами нет: " + problem);
  return false;
}
