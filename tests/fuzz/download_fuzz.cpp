// Fuzzes the reading of a downloaded assignment's zip: whatever the bytes,
// the reading ends, refuses with a reason or gives students whose files are
// within the bounds and whose names are safe, and choosing each one's answer
// ends with a file, or a reason.
#include <cstdint>
#include <string>

#include "coursesite.h"
#include "fuzz_check.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Assignment assignment;
  std::string error;
  if (!readAssignmentArchive(bytes, &assignment, &error)) {
    FUZZ_CHECK(!error.empty() && isValidUtf8(error));
    FUZZ_CHECK(assignment.submissions.empty());
    return 0;
  }
  for (const Submission& s : assignment.submissions) {
    FUZZ_CHECK(isValidUtf8(s.name) && isValidUtf8(s.folder));
    for (const SubmittedFile& f : s.files) {
      FUZZ_CHECK(f.bytes.size() <= kMaxSubmittedFileBytes);
      FUZZ_CHECK(!f.name.empty() && isValidUtf8(f.name));
    }
    const Answer answer = chooseAnswer(s);
    FUZZ_CHECK((answer.kind == AnswerKind::None) != answer.problem.empty());
    FUZZ_CHECK(answer.kind == AnswerKind::None || !answer.file.empty());
  }
  return 0;
}
