// A course site's side of the group check: an assignment's submissions as the
// site downloads them (a folder or a zip, one folder a student), the grading
// worksheet it takes back (read, filled, written in its own bytes), a list of
// the students' variants, and a plain gradebook. Reads bytes and returns
// values; writes no file and starts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// An assignment's submissions.

// What a download may hold: more entries, a larger file or more bytes of
// kept files than these make it an error, not a full memory.
inline constexpr std::size_t kMaxDownloadEntries = 20000;
inline constexpr std::uint64_t kMaxSubmittedFileBytes = 16u << 20;
inline constexpr std::uint64_t kMaxKeptBytes = 256u << 20;

// A file of a student's answer that may be checked or is needed to build one:
// a program's source or header, an output, an online text.
struct SubmittedFile {
  std::string name;   // its path inside the student's folder, UTF-8, '/' between folders
  std::string bytes;  // as handed in
};

// One student's folder. The site names it "Иванова Анна_12345_assignsubmission_file_"
// (name, participant number, kind of answer); a folder of another name is a
// student of that name without a number.
struct Submission {
  std::string folder;       // the folder's name as the download has it (UTF-8)
  std::string name;         // the student's full name
  std::string participant;  // the participant number, digits; "" where none
  std::vector<SubmittedFile> files;
  // The first names of the other files in it (a report, a photo, an
  // archive), which no answer is made of.
  std::vector<std::string> otherFiles;
};

// A student's other files kept by name, at most this many.
inline constexpr std::size_t kMaxOtherFiles = 8;

struct Assignment {
  std::vector<Submission> submissions;  // one a student, by name
};

// Reads a download: a folder, or a zip file (`isArchive` the one to say
// which). False, with *error in words, where it cannot be read or is hostile:
// an entry with "..", an absolute path, a link or a device, a name with
// control characters, more than the bounds above. Nothing is written.
bool readAssignment(const std::string& path, Assignment* assignment, std::string* error);
bool readAssignmentArchive(std::string_view bytes, Assignment* assignment, std::string* error);
// Whether zips can be read in this build (the Windows build reads folders only).
bool archivesReadable();

// What of a submission is checked: a program, an output file, or the output
// pasted as an online text (made plain text).
enum class AnswerKind { Program, Output, OnlineText, None };
struct Answer {
  AnswerKind kind = AnswerKind::None;
  std::string file;     // the file checked, in the student's folder
  std::string text;     // for OnlineText: what it says as plain text
  std::string note;     // a choice made among several files, in words; "" where none
  std::string problem;  // why nothing can be checked (kind None)
};
Answer chooseAnswer(const Submission& submission);

// An online text's HTML as the plain text it shows: tags gone, paragraphs
// and <br> as line ends, entities decoded.
std::string htmlAsText(std::string_view html);

// ---------------------------------------------------------------------------
// The grading worksheet: a CSV whose headings (English, Russian or
// Ukrainian) are found by meaning. Only Grade and Feedback comments are
// written; every other byte stays.

struct WorksheetRow {
  std::size_t record = 0;   // the CSV record it is
  int line = 0;             // where it starts in the file
  std::string participant;  // digits of its identifier ("Participant 12345")
  std::string name;         // its full name (UTF-8)
  std::string grade;        // as it stands (UTF-8)
  std::optional<double> maximum;
  // Not where "Grade can be changed" says no, nor where the maximum is no
  // number (a scale's grades are words).
  bool gradeChangeable = true;
};

struct Worksheet {
  std::string bytes;    // the file as read
  bool cp1251 = false;  // Windows-1251 rather than UTF-8
  char separator = ',';
  char decimalPoint = '.';  // as its maximum grades write it
  std::vector<WorksheetRow> rows;
  // Internals of the writing: each record's fields as byte ranges.
  struct Field {
    std::size_t begin = 0, end = 0;
  };
  std::vector<std::vector<Field>> records;
  std::vector<std::size_t> recordEnds;  // where each record ends, its line end excluded
  std::size_t gradeColumn = 0, feedbackColumn = 0;
  bool hasFeedback = false;
};

bool parseWorksheet(std::string bytes, Worksheet* worksheet, std::string* error);

// What one row is given: a grade (none: left as it is) and feedback.
struct WorksheetMark {
  std::optional<double> grade;
  std::string feedback;  // UTF-8, plain text
};
// The worksheet with these rows' marks (marks[i] for rows[i]; none: the row
// as it was); a grade above the row's maximum is the maximum, and a row whose
// grade cannot be changed keeps it.
std::string filledWorksheet(const Worksheet& worksheet,
                            const std::vector<std::optional<WorksheetMark>>& marks);

// The worksheet's row of a student: by participant number where the student
// has one, else by name (letter case, ё and blanks aside); none where nothing
// or several fit.
std::optional<std::size_t> worksheetRowOf(const Worksheet& worksheet,
                                          const std::string& participant, const std::string& name);

// ---------------------------------------------------------------------------
// Grades.

// The teacher's rule: "pass=10,fail=0", "row=1" (points a matched row), or
// both ("row=1,pass=12"); a decimal point, never a comma, in the numbers.
struct GradeRule {
  std::optional<double> pass, fail, perRow;
};
bool parseGradeRule(std::string_view text, GradeRule* rule, std::string* error);
// The grade of a checked student: pass where every row matches, else points
// per matched row, else fail; none where the rule says nothing of this case.
std::optional<double> gradeOf(const GradeRule& rule, bool passed, int matchedRows);
// A grade as the sheet writes it: at most two decimals, no trailing zeros.
std::string gradeText(double grade, char decimalPoint);

// A line of a gradebook for other platforms.
struct GradebookLine {
  std::string student, participant;
  std::optional<double> grade;
  std::string feedback;
};
// As CSV: a header, UTF-8 with a byte order mark, CR LF.
std::string gradebookCsv(const std::vector<GradebookLine>& lines);

// ---------------------------------------------------------------------------
// The students' variants: a CSV with the student (student, name, ФИО, full
// name), the variant (entry, variant, вариант) and optionally the participant
// number (participant, identifier, номер, участник) in any order.
struct VariantLine {
  int line = 0;
  std::string name, participant, variant;  // as written, trimmed
};
bool parseVariantList(std::string bytes, std::vector<VariantLine>* lines, std::string* error);
// Why there is no variant where no line of the list names the student.
inline constexpr const char* kNotInVariantList = "студента нет в списке вариантов";
// The variant of a student: by participant number, else by name among the
// lines without another number; *why says why there is none (no line,
// several lines).
std::optional<std::string> variantOf(const std::vector<VariantLine>& lines,
                                     const std::string& participant, const std::string& name,
                                     std::string* why);

// Names compared as people mean them: lower case (Latin, Russian and
// Ukrainian letters), ё as е, runs of blanks as one, none at the ends.
std::string comparableName(std::string_view name);
