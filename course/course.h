// A course's own parameters for the catalogue's tables: values as students
// and teachers type them ("0.1", "2*pi", "1e-4"), the changes they make to an
// entry's parameters, and the course file that numbers a course's variants
// and gives each its entry and parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation.h"

// ---- Values as typed ----

// A real value as typed: a decimal ("0.1", "-0.7", "0,5", "1e-4", ".5"), pi
// ("pi", "π", "M_PI"), and products, quotients, sums and differences of
// these with brackets ("2*pi", "pi/5", "-pi/2", "2pi", "(1+pi)/2"). pi is
// the double M_PI; the value is double and finite. False for anything else.
bool parseRealValue(std::string_view text, double* value);

// A whole number as typed: digits with an optional sign, within int.
bool parseWholeValue(std::string_view text, int* value);

// ---- Changes to an entry's parameters ----

// The parameters a course or a command line gives; the rest stay the entry's.
struct ParameterChanges {
  std::optional<float> a, b, E;
  std::optional<int> rows, N, N0;
  bool empty() const { return !a && !b && !E && !rows && !N && !N0; }
};

// The changes of both, those of `over` where both change a parameter.
ParameterChanges mergedChanges(const ParameterChanges& under, const ParameterChanges& over);

// Entry k's parameters with the changes made: `over` wins over `under`.
TableParams changedParams(int k, const ParameterChanges& under, const ParameterChanges& over = {});

// The parameters, by name as the command line and the course file call them.
enum class Parameter { A, B, Rows, N, N0, E };
inline constexpr Parameter kParameters[] = {Parameter::A, Parameter::B,  Parameter::Rows,
                                            Parameter::N, Parameter::N0, Parameter::E};
// "a", "b", "rows", "N", "N0", "E".
const char* parameterName(Parameter parameter);

// Sets one parameter from its text; false, with *error (a sentence that
// names the value), where it is no value of that parameter.
bool setParameter(Parameter parameter, std::string_view text, ParameterChanges* changes,
                  std::string* error);

// ---- The course file ----
//
// A CSV file as a spreadsheet saves it (';' or ',' between fields, UTF-8 with
// or without a byte order mark, or Windows-1251). Its first line that is not
// blank names the columns, in any order and letter case: variant (вариант),
// entry (каталог, функция), a, b, rows (строк), N, N0, E. Each line below is
// one of the course's variants: its number, the catalogue entry it is and any
// of the parameters; a line whose variant is empty or "*" gives the defaults
// of every other line. An empty field leaves the parameter as the line
// above it would: the defaults', else the entry's.

struct CourseVariant {
  int line = 0;  // in the file
  int variant = 0;
  int entry = 0;
  ParameterChanges changes;
};

struct Course {
  ParameterChanges defaults;
  std::vector<CourseVariant> variants;  // in the file's order, each number once
};

// A course file has at most this many variants.
inline constexpr std::size_t kMaxCourseVariants = 1000;

// Reads a course from its bytes; false, with *error naming the line and the
// field, where a line cannot be used.
bool parseCourse(const std::string& bytes, Course* course, std::string* error);
// The same from a file (a regular file of at most 1 MiB).
bool readCourse(const std::string& path, Course* course, std::string* error);

// The course's variant v, or nullptr.
const CourseVariant* findVariant(const Course& course, int variant);

// Variant v's parameters (its entry's with the defaults and its own changes).
TableParams variantParams(const Course& course, const CourseVariant& variant);
