// Fuzzes the reading of a student's output on its own, fast enough for inputs
// of many kilobytes: the code page guessed and the text converted once, the
// data rows found among lines of any bytes. Whatever the input, the text is
// valid UTF-8, no more than kMaxStudentRows rows are read, each on a line of
// the text, and the input is said to be cut only when that many were read.
#include <cstdint>
#include <string>

#include "check.h"
#include "fuzz_check.h"
#include "reading.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TextEncoding encoding;
  const std::string text = decodeStudentText(bytes, &encoding);
  FUZZ_CHECK(isValidUtf8(text));
  const StudentTable table = chooseReading(readStudentTable(text, ""), nullptr);
  const std::vector<StudentRow>& rows = table.rows;
  FUZZ_CHECK(rows.size() <= static_cast<std::size_t>(kMaxStudentRows));
  FUZZ_CHECK(!table.cut || rows.size() == static_cast<std::size_t>(kMaxStudentRows));
  FUZZ_CHECK(rows.empty() || table.noRowsReason.empty());
  FUZZ_CHECK(!table.absent[kColumnX]);
  FUZZ_CHECK(isValidUtf8(table.noRowsReason));
  for (const StudentRow& row : rows) {
    FUZZ_CHECK(row.line >= 1 && static_cast<std::size_t>(row.line) <= text.size() + 1);
    for (const PrintedNumber& value : row.values) FUZZ_CHECK(isValidUtf8(value.text));
  }
  return 0;
}
