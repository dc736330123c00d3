// Reading a student's output as data: the numbers as printed, and the rows,
// columns and labels of the table they make, with every way the text can be
// read where it can be read several. Nothing here judges a value; the
// judging picks among the readings (chooseReading). Private to check/.
#pragma once

#include <string>
#include <vector>

#include "check.h"
#include "evaluation.h"

// ---- Printed numbers ----

// A number as a student's program printed it.
struct PrintedNumber {
  enum class Kind { Finite, Infinite, NotANumber };
  std::string text;  // as printed (a decimal comma kept)
  Kind kind = Kind::Finite;
  bool negative = false;
  std::string digits;  // significant digits, no leading or trailing zeros; "" for zero
  long exponent = 0;   // value = digits * 10^exponent
  bool exponentForm = false;
  int decimals = 0;      // digits after the point (of the mantissa in exponent form)
  int significant = 0;   // digits from the first non-zero one on, trailing zeros counted
  bool integer = false;  // no point and no exponent
  double value = 0;      // the nearest double (inf past its range, NaN for nan)
};

// Reads a number in the printed forms: "-0.671141", "0,67", "6.71141e-01",
// "1e-05", "inf", "-nan". False for anything else.
bool parsePrintedNumber(const std::string& text, PrintedNumber* number);

// How the reference is printed for comparison with a student's number.
struct NumberStyle {
  enum class Kind { Fixed, Exponent, Significant };
  Kind kind = Kind::Fixed;
  int digits = 6;  // decimals (Fixed), mantissa decimals (Exponent), significant digits
};

std::string formatInStyle(double value, NumberStyle style);

// -1, 0 or 1 as a is less than, equal to or greater than b; NaN equals NaN.
int compareNumbers(const PrintedNumber& a, const PrintedNumber& b);

// Half a unit in the last place `number` shows in `style`: the distance from
// the printed value to the edge of the values that print so. 0 for a zero
// printed in significant digits, which stands for zero alone.
double printedHalfUnit(const PrintedNumber& number, NumberStyle style);

// Whether some value in [low, high] prints as `number` in `style`.
bool printsWithin(const PrintedNumber& number, NumberStyle style, double low, double high);

// ---- The rows of the student's output (student_input.cpp) ----

struct StudentRow {
  int line;  // 1-based line of the input
  PrintedNumber values[kColumnCount];
};

// No more data rows than this are read: a table has 11, a wrong step some
// hundreds; past this the input is no table of the exercise.
inline constexpr int kMaxStudentRows = 1000;

// The rows read from a student's output.
struct StudentTable {
  std::vector<StudentRow> rows;
  // Columns the table does not print (SN, SE or Y; never X): their values in
  // the rows are empty texts read as not a number.
  bool absent[kColumnCount] = {};
  bool cut = false;  // reading stopped after kMaxStudentRows rows
  // Where no row was found, why the first line that looked like one is none
  // ("" when no line did).
  std::string noRowsReason;
  // Lines read as rows and then left aside: out of the table's rhythm.
  std::vector<StudentRow> leftAside;
};

// A line read as a row. Where the line holds five or more unlabelled numbers
// (a row number first, a term count last), every four of them in a row is one
// of `ways`, with whether it leaves only integers out, and `row` is the first
// that does (else the first); which fits is the judging's to say.
struct ReadRow {
  StudentRow row;
  std::vector<StudentRow> ways;
  std::vector<bool> leavesIntegers;
};

// The rows of one way to read the output.
struct ReadTable {
  std::vector<ReadRow> rows;
  bool absent[kColumnCount] = {};  // as StudentTable's
  bool cut = false;                // reading stopped after kMaxStudentRows rows
};

// What a student's output may be read as: no table, one table of four
// columns, or tables of three, one for each column that the most lines can
// lack (Y, SE, SN in this order), the judging to pick the one that fits.
struct StudentReading {
  std::vector<ReadTable> tables;
  std::string noRowsReason;  // as StudentTable's, where there is no table
};

// Finds the data rows of a decoded text. A row is a line with at least four
// numbers, or the lines of one value each ("X = 0.6", "SN = 0.5", ...) that
// together label all four. Labels say which number is which (X, SN, SE, Y and
// the names students give them in Russian, Ukrainian and English: Sn, S(n),
// SumN, "Сумма N", Taylor(n=25), Se, S_eps, "Сумма eps", f(x), Exact, "Точное
// значение"...); a label used twice is read by its place, and numbers labelled
// as parameters (N, E) where the rest of the line is a row. A header line
// naming the columns gives their order to the rows below it; else the order
// is X, SN, SE, Y. Extra columns (a row number, a term count, a difference)
// are left aside. A table of three columns throughout, X among them, is read
// with the fourth absent. A value printed as text ("Y = нельзя посчитать") is
// read as not a number. `ignore` (the entry's formula) is cut out of every
// line first. Reading stops after kMaxStudentRows rows. It asks nothing of
// the reference: where the text can be read several ways, it says each.
StudentReading readStudentTable(const std::string& text, const std::string& ignore);

// Whether the row at `at`, the first or the last of `rows`, is out of the
// table's rhythm: a whole number in SN, SE or Y where every other row prints
// a point there, as a title line of the parameters or a line of prose does.
// Such a row is left aside unless it fits the reference.
bool outOfRhythm(const std::vector<StudentRow>& rows, std::size_t at);

// The table a reading comes to against `reference`: the four of five or more
// numbers that fit it best (on a tie the reading's own), the table of three
// that fits it best, and the rows out of rhythm at either end that fit it in
// at most one value left aside. With no reference, the reading's own choices
// and every row out of rhythm left aside.
StudentTable chooseReading(StudentReading reading, const ValueTable* reference);

// ---- Lines, labels and headers (line_numbers.cpp, column_labels.cpp) ----

bool isDigit(char c);
// A byte of a word: an ASCII letter, a digit, '_' or any byte of a UTF-8 letter.
bool isWordByte(char c);
// A word as a label: upper case, with Cyrillic Х, Е and У, which look like X,
// E and Y, read as them.
std::string labelOf(const std::string& word);

// What a label names: a column (kColumnX to kColumnY), a parameter of the
// table or an extra column (a, b, E, N, a row number, a term count, a
// difference), whose number is no data, or nothing known.
inline constexpr int kParameter = -2;
inline constexpr int kUnknownLabel = -1;
// A number inside a label ("n=35" of "Сумма при n=35: 0.67"): never a value.
inline constexpr int kLabelParameter = -3;
// `label` as labelOf gives it; `inParens` what followed it in parentheses
// ("N=25" of "Taylor(n=25)"), a label too.
int columnOfLabel(const std::string& label, const std::string& inParens = "");
// A label of several words: "Сумма N", "Сумма по eps", "Точное значение".
int columnOfPhrase(const std::vector<std::string>& words, const std::string& inParens);
// A number of a line of the student's output and what its label names: a
// column, kParameter, or kUnknownLabel (no label, or one of nothing known),
// whose number is read by its place.
struct LineNumber {
  PrintedNumber value;
  int label = kUnknownLabel;
};
// No line of a table holds more numbers than this: a row has four to six.
inline constexpr std::size_t kMaxNumbersPerLine = 12;
// Reads the numbers of one line with their labels. False when the line holds
// more than kMaxNumbersPerLine.
bool readNumbers(const std::string& line, std::vector<LineNumber>* numbers);
// What follows a label in parentheses is read only this close to it.
inline constexpr std::size_t kMaxLabelParentheses = 32;
// The columns a header line names, one slot per cell ("x  Exact
// Taylor(n=25)  Taylor(epsilon=0.0001)" is X, Y, SN, SE), -1 for a cell of no
// column ("n", "terms"); a column named twice stands for the one its place
// leaves. Empty when the line is no header naming X and two other columns.
std::vector<int> headerOf(const std::string& line);
