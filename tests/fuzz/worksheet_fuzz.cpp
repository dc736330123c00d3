// Fuzzes the grading worksheet and the list of variants: whatever the bytes,
// a worksheet that reads is written back byte for byte when nothing is
// marked, and with every row marked keeps its row count; the list of
// variants ends with lines or a reason.
#include <cstdint>
#include <string>

#include "coursesite.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Worksheet w;
  std::string error;
  if (parseWorksheet(bytes, &w, &error)) {
    FUZZ_CHECK(!w.rows.empty());
    FUZZ_CHECK(filledWorksheet(w, {}) == bytes);
    std::vector<std::optional<WorksheetMark>> marks(w.rows.size(),
                                                    WorksheetMark{5.0, "ок, \"да\"\nнет"});
    Worksheet again;
    FUZZ_CHECK(parseWorksheet(filledWorksheet(w, marks), &again, &error));
    FUZZ_CHECK(again.rows.size() == w.rows.size());
    for (std::size_t i = 0; i < w.rows.size(); ++i)
      FUZZ_CHECK(again.rows[i].participant == w.rows[i].participant);
  } else {
    FUZZ_CHECK(!error.empty());
  }
  std::vector<VariantLine> lines;
  if (!parseVariantList(bytes, &lines, &error)) FUZZ_CHECK(!error.empty());
  return 0;
}
