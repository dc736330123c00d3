// Fuzzes the check's reading of a student's output: the first byte picks the
// entry, the rest is what the student's program printed. Whatever it is, the
// check answers with a problem or a report; the report's counts agree with its
// rows, and both the text report and the JSON are well-formed UTF-8, the JSON
// a single valid document whatever the student printed.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue.h"
#include "check.h"
#include "fuzz_check.h"
#include "text.h"

namespace {

bool utf16(const std::string& bytes) {
  return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int k = data[0] % kVariantCount;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  TextEncoding encoding;
  FUZZ_CHECK(isValidUtf8(decodeStudentText(bytes, &encoding)));

  InputProblem problem = InputProblem::None;
  const CheckReport report = checkStudentOutput(k, bytes, &problem);
  if (bytes.empty()) FUZZ_CHECK(problem == InputProblem::Empty);
  if (!bytes.empty() && !utf16(bytes) && bytes.find('\0') != std::string::npos)
    FUZZ_CHECK(problem == InputProblem::NotText);
  if (problem != InputProblem::None) return 0;

  FUZZ_CHECK(report.entry == k);
  FUZZ_CHECK(report.referenceRows == 11);
  int matched = 0, references = 0;
  for (const RowCheck& row : report.rows) {
    if (row.status == RowStatus::Matched) ++matched;
    if (row.status != RowStatus::Extra) ++references;
  }
  FUZZ_CHECK(references == report.referenceRows);
  FUZZ_CHECK(matched == report.matchedRows);
  const int status = exitStatus(checkStatus(report));
  FUZZ_CHECK(status == 0 || status == 1);
  if (status == 0) FUZZ_CHECK(matched == report.referenceRows);

  for (const bool colour : {false, true})
    FUZZ_CHECK(isValidUtf8(formatCheckReport(report, colour)));
  const std::string json = formatCheckJson(report);
  FUZZ_CHECK(isValidUtf8(json));
  FUZZ_CHECK(nlohmann::json::accept(json));
  return 0;
}
