// Reading a student's output into rows: which numbers of a line are X, SN, SE
// and Y, by their labels, a header above them or their places; values on lines
// of their own; a table of three columns.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "check.h"
#include "reading.h"

namespace {

// A table of three columns needs this many rows of three before it is read
// as one: a single line of three numbers is more likely a title.
constexpr int kMinPartialRows = 2;

bool integersOnly(const std::vector<const PrintedNumber*>& values, std::size_t skipFrom,
                  std::size_t skipTo) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if ((i < skipFrom || i >= skipTo) && !values[i]->integer) return false;
  return true;
}

PrintedNumber absentValue() {
  PrintedNumber value;
  value.kind = PrintedNumber::Kind::NotANumber;
  value.value = NAN;
  return value;
}

// A line read as a row: all four values, or three with `absent` the one
// missing. A line of three that could miss any of several columns is read
// each way, and the table decides which.
struct LineRow {
  int line = 0;
  int filled = 0;
  ReadRow row{};
  // Rows of three: for every column that can be the absent one, the row read so.
  bool canLack[kColumnCount] = {};
  StudentRow lacking[kColumnCount]{};
};

// What the numbers of a line fill, given the columns its labels fill.
struct Placed {
  bool filled[kColumnCount] = {};
  std::vector<const PrintedNumber*> byPlace;  // the numbers read by their place, in order
};

Placed placeNumbers(const std::vector<LineNumber>& numbers, StudentRow* row) {
  Placed placed;
  std::vector<const PrintedNumber*> parameters, all;
  for (const LineNumber& n : numbers) {
    if (n.label >= 0 && !placed.filled[n.label]) {
      row->values[n.label] = n.value;
      placed.filled[n.label] = true;
      continue;
    }
    if (n.label == kLabelParameter) continue;
    // Unlabelled, labelled as nothing known, or a label used twice ("SN= SN=").
    all.push_back(&n.value);
    if (n.label == kParameter)
      parameters.push_back(&n.value);
    else
      placed.byPlace.push_back(&n.value);
  }
  // Labels that name a parameter (N, E) where the rest of the line is a row:
  // "X: 0.1  N: 0.67  E: 0.67  Y: 0.67"; a whole number so labelled ("N=35")
  // is the count it says where the row's values are not whole.
  const std::size_t labelled = static_cast<std::size_t>(
      std::count(std::begin(placed.filled), std::end(placed.filled), true));
  if (!parameters.empty() && labelled + placed.byPlace.size() >= 2 &&
      labelled + placed.byPlace.size() < kColumnCount) {
    bool wholeValues = true;
    for (const LineNumber& n : numbers)
      if (n.label != kParameter && n.label != kLabelParameter) wholeValues &= n.value.integer;
    std::vector<const PrintedNumber*> promoted;
    for (const PrintedNumber* value : all) {
      const bool parameter =
          std::find(parameters.begin(), parameters.end(), value) != parameters.end();
      if (!parameter || wholeValues || !value->integer) promoted.push_back(value);
    }
    placed.byPlace = std::move(promoted);
  }
  return placed;
}

// Fills the columns not `filled` from `values` in order, leaving `absent`
// (-1: none) out.
void fillInOrder(const bool (&filled)[kColumnCount],
                 const std::vector<const PrintedNumber*>& values, std::size_t from, int absent,
                 StudentRow* row) {
  for (int c = 0; c < kColumnCount; ++c) {
    if (filled[c]) continue;
    row->values[c] = c == absent ? absentValue() : *values[from++];
  }
}

LineRow rowOfLine(const std::vector<LineNumber>& numbers, const std::vector<int>& header,
                  int lineNumber) {
  LineRow result;
  result.line = lineNumber;
  StudentRow& read = result.row.row;
  read.line = lineNumber;
  Placed placed = placeNumbers(numbers, &read);
  const std::vector<const PrintedNumber*>& values = placed.byPlace;
  const bool anyLabel =
      std::any_of(std::begin(placed.filled), std::end(placed.filled), [](bool b) { return b; });
  int open = 0;
  for (bool f : placed.filled) open += !f;

  // A header that has a name for every number.
  if (!anyLabel && !header.empty() && header.size() == values.size()) {
    bool named[kColumnCount] = {};
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] < 0) continue;
      read.values[header[i]] = *values[i];
      named[header[i]] = true;
    }
    result.filled = static_cast<int>(std::count(std::begin(named), std::end(named), true));
    for (int c = 0; c < kColumnCount; ++c) {
      if (named[c] || result.filled != kColumnCount - 1) continue;
      read.values[c] = absentValue();
      result.canLack[c] = true;
      result.lacking[c] = read;
    }
    return result;
  }
  if (values.size() >= static_cast<std::size_t>(open) && (anyLabel || values.size() == 4)) {
    fillInOrder(placed.filled, values, 0, -1, &read);
    result.filled = kColumnCount;
    return result;
  }
  if (!anyLabel && values.size() > kColumnCount) {
    // Four of five or more: a row number first or a term count last. Every
    // four in a row is kept for the judging to pick the one that fits the
    // reference; the reading's own choice is the first that leaves only
    // integers out.
    bool chosen = false;
    result.row.ways.reserve(values.size() - kColumnCount + 1);
    result.row.leavesIntegers.reserve(values.size() - kColumnCount + 1);
    for (std::size_t start = 0; start + kColumnCount <= values.size(); ++start) {
      StudentRow four{lineNumber, {}};
      fillInOrder(placed.filled, values, start, -1, &four);
      const bool integers = integersOnly(values, start, start + kColumnCount);
      if (start == 0 || (integers && !chosen)) read = four;
      chosen = chosen || integers;
      result.row.ways.push_back(std::move(four));
      result.row.leavesIntegers.push_back(integers);
    }
    result.filled = kColumnCount;
    return result;
  }
  // Three of four: X and two of the sums.
  if (values.size() + 1 == static_cast<std::size_t>(open)) {
    for (int absent = kColumnSn; absent < kColumnCount; ++absent) {
      if (placed.filled[absent]) continue;
      StudentRow row = read;
      fillInOrder(placed.filled, values, 0, absent, &row);
      result.canLack[absent] = true;
      result.lacking[absent] = row;
    }
    result.filled = kColumnCount - 1;
  }
  return result;
}

// The line with box drawing (U+2500 to U+257F, E2 94 and E2 95 in UTF-8)
// and general punctuation (U+2000 to U+203F: dashes, bullets, E2 80) made
// blanks, and the minus sign U+2212 a hyphen: a table framed in "║" or "│",
// as DOS programs draw it, has its numbers between the frames.
std::string withSymbolsBlanked(std::string line) {
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) != 0xE2) continue;
    const unsigned char second = static_cast<unsigned char>(line[i + 1]);
    if (second == 0x80 || second == 0x94 || second == 0x95)
      line.replace(i, 3, "   ");
    else if (second == 0x88 && static_cast<unsigned char>(line[i + 2]) == 0x92)
      line.replace(i, 3, "  -");
    i += 2;
  }
  return line;
}

const char* countWord(std::size_t count) {
  static constexpr const char* kWords[] = {"ни одного числа", "одно число", "два числа",
                                           "три числа"};
  return count < std::size(kWords) ? kWords[count] : "";
}

// Whether a line that is no row looked like one, and why it is none.
std::string whyNoRow(const std::string& line, int lineNumber, bool tooMany,
                     const std::vector<LineNumber>& numbers) {
  const std::string where =
      "в строке " + std::to_string(lineNumber) + " («" + shortened(line, 40) + "») ";
  if (tooMany)
    return where + "больше " + std::to_string(kMaxNumbersPerLine) +
           " чисел, а в строке таблицы их четыре: X, SN, SE и Y (и, может быть, номер строки "
           "или число слагаемых)";
  std::size_t data = 0;
  for (const LineNumber& n : numbers) data += n.label != kParameter;
  if (data < 2) return "";
  return where + countWord(data) +
         ", а в строке таблицы их четыре: X, SN, SE и Y (таблица из трёх столбцов — это "
         "хотя бы две такие строки)";
}

// The tables the lines of three make: for each column that the most of them
// can lack (Y before SE before SN), the lines that lack it; none where fewer
// than kMinPartialRows lines can.
std::vector<ReadTable> partialTables(const std::vector<LineRow>& partial, bool cut) {
  int lines[kColumnCount] = {};
  for (const LineRow& r : partial)
    for (int c = kColumnSn; c < kColumnCount; ++c) lines[c] += r.canLack[c];
  const int most = *std::max_element(std::begin(lines), std::end(lines));
  std::vector<ReadTable> tables;
  if (most < kMinPartialRows) return tables;
  for (int c = kColumnY; c >= kColumnSn; --c) {
    if (lines[c] != most) continue;
    ReadTable table;
    table.absent[c] = true;
    table.cut = cut;
    for (const LineRow& r : partial)
      if (r.canLack[c]) table.rows.push_back({r.lacking[c], {}, {}});
    tables.push_back(std::move(table));
  }
  return tables;
}

// Whether a number is printed with a point or an exponent, as a table's are.
bool printsDecimals(const PrintedNumber& n) {
  return n.kind == PrintedNumber::Kind::Finite && !n.integer;
}

// Whether a line read as a row holds a whole number: "3 20 11 4" or
// "-0.7 0.9 0.01 35", a title of the entry or the parameters.
bool holdsWholeNumber(const ReadRow& r) {
  const auto whole = [](const StudentRow& row) {
    return std::any_of(std::begin(row.values), std::end(row.values), [](const PrintedNumber& n) {
      return n.kind == PrintedNumber::Kind::Finite && n.integer;
    });
  };
  return whole(r.row) || std::any_of(r.ways.begin(), r.ways.end(), whole);
}

// Whether `rows`, the lines of four, are titles beside a table of three: more
// lines of three print every number with decimals than there are lines of
// four, and each of these holds a whole number, which no such line does.
bool titlesBesidePartial(const std::vector<ReadRow>& rows, const std::vector<LineRow>& partial) {
  int decimals = 0;
  for (const LineRow& r : partial) {
    for (int c = kColumnSn; c < kColumnCount; ++c) {
      if (!r.canLack[c]) continue;
      const PrintedNumber* values = r.lacking[c].values;
      decimals += std::all_of(values, values + kColumnCount, [](const PrintedNumber& n) {
        return n.kind != PrintedNumber::Kind::Finite || printsDecimals(n);
      });
      break;
    }
  }
  return decimals >= kMinPartialRows && decimals > static_cast<int>(rows.size()) &&
         std::all_of(rows.begin(), rows.end(), holdsWholeNumber);
}

}  // namespace

// Rows a table needs before its rhythm says which lines are none of it.
constexpr std::size_t kRhythmRows = 4;

// Whether `row`, at the start or the end of the table, is out of its rhythm:
// a whole number in SN, SE or Y (X = 0 prints as 0 in a stream) where every
// other row prints a point in that column, as a title line "-0.7 0.9 0.01 35"
// of the parameters or a line of prose "вариант 3, курс 2, группа 15" does.
bool outOfRhythm(const std::vector<StudentRow>& rows, std::size_t at) {
  if (rows.size() < kRhythmRows) return false;
  bool odd = false;
  for (int c = kColumnSn; c < kColumnCount && !odd; ++c) {
    if (!rows[at].values[c].integer) continue;
    odd = true;
    for (std::size_t i = 0; i < rows.size() && odd; ++i)
      odd = i == at ||
            (!rows[i].values[c].integer && rows[i].values[c].kind == PrintedNumber::Kind::Finite);
  }
  return odd;
}

StudentReading readStudentTable(const std::string& text, const std::string& ignore) {
  StudentReading reading;
  ReadTable table;
  std::vector<LineRow> partial;
  bool partialCut = false;
  std::vector<int> header;
  // One value per line: the values gathered so far and where they began.
  StudentRow gathered{0, {}};
  StudentRow lonelyX{-1, {}};  // a line with X alone
  bool have[kColumnCount] = {};
  std::size_t start = 0;
  for (int lineNumber = 1; start < text.size(); ++lineNumber) {
    if (static_cast<int>(table.rows.size()) == kMaxStudentRows) {
      table.cut = true;
      break;
    }
    // A line ends in LF, CR LF, or a lone CR as old Mac text has it.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (!ignore.empty()) {
      for (std::size_t at = line.find(ignore); at != std::string::npos;
           at = line.find(ignore, at + ignore.size()))
        line.replace(at, ignore.size(), ignore.size(), ' ');
    }
    const std::string cells = withSymbolsBlanked(line);
    std::vector<LineNumber> numbers;
    if (!readNumbers(cells, &numbers)) {
      if (reading.noRowsReason.empty())
        reading.noRowsReason = whyNoRow(line, lineNumber, true, numbers);
      continue;
    }
    if (numbers.empty()) {
      if (std::vector<int> names = headerOf(cells); !names.empty()) header = std::move(names);
      continue;
    }
    // "При x = 0.1:" on a line of its own, and SN, SE, Y unlabelled on the next.
    const bool threeUnlabelled =
        numbers.size() == kColumnCount - 1 &&
        std::all_of(numbers.begin(), numbers.end(),
                    [](const LineNumber& n) { return n.label == kUnknownLabel; });
    if (threeUnlabelled && lonelyX.line == lineNumber - 1) {
      StudentRow row{lonelyX.line, {lonelyX.values[kColumnX]}};
      for (int c = kColumnSn; c < kColumnCount; ++c) row.values[c] = numbers[c - 1].value;
      table.rows.push_back({std::move(row), {}, {}});
      continue;
    }
    if (numbers.size() == 1 && numbers[0].label == kColumnX)
      lonelyX = {lineNumber, {numbers[0].value}};
    LineRow row = rowOfLine(numbers, header, lineNumber);
    if (row.filled == kColumnCount) {
      table.rows.push_back(std::move(row.row));
      continue;
    }
    if (row.filled == kColumnCount - 1) {
      if (static_cast<int>(partial.size()) < kMaxStudentRows)
        partial.push_back(std::move(row));
      else
        partialCut = true;
    }
    if (reading.noRowsReason.empty())
      reading.noRowsReason = whyNoRow(line, lineNumber, false, numbers);
    // Labelled values on lines of their own, four lines to a row.
    for (const LineNumber& n : numbers) {
      if (n.label < 0 || n.value.kind == PrintedNumber::Kind::NotANumber) continue;
      if (have[n.label] || std::none_of(std::begin(have), std::end(have), [](bool b) { return b; }))
        std::fill(std::begin(have), std::end(have), false), gathered.line = lineNumber;
      gathered.values[n.label] = n.value;
      have[n.label] = true;
    }
    if (std::all_of(std::begin(have), std::end(have), [](bool b) { return b; })) {
      table.rows.push_back({gathered, {}, {}});
      std::fill(std::begin(have), std::end(have), false);
    }
  }
  if (!table.rows.empty() && !titlesBesidePartial(table.rows, partial))
    reading.tables.push_back(std::move(table));
  else
    reading.tables = partialTables(partial, partialCut);
  if (!reading.tables.empty()) reading.noRowsReason.clear();
  return reading;
}
