// Fuzzes what a course brings: a value as typed, a course file, and the
// variant found from an output. Whatever the bytes, a value read is finite, a
// course read makes a table for each of its variants (or its error names a
// line in valid UTF-8), and a search finds one candidate at parameters that
// make a table, or says why not.
#include <cmath>
#include <cstdint>
#include <string>

#include "course.h"
#include "fuzz_check.h"
#include "text.h"
#include "variant_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  double value = 0;
  if (parseRealValue(bytes, &value)) FUZZ_CHECK(std::isfinite(value));

  Course course;
  std::string error;
  if (parseCourse(bytes, &course, &error)) {
    FUZZ_CHECK(!course.variants.empty() && course.variants.size() <= kMaxCourseVariants);
    for (const CourseVariant& v : course.variants) {
      FUZZ_CHECK(v.entry >= 0 && v.entry < kVariantCount);
      FUZZ_CHECK(parameterProblem(variantParams(course, v)).empty());
    }
  } else {
    FUZZ_CHECK(!error.empty() && isValidUtf8(error));
  }

  ReadColumns columns;
  std::string problem;
  if (!readColumns(bytes, &columns, &problem)) return 0;
  const VariantSearch search = searchCatalogue(columns);
  FUZZ_CHECK(search.problem.empty() == (search.candidates.size() == 1));
  FUZZ_CHECK(isValidUtf8(search.problem));
  for (const VariantCandidate& c : search.candidates) {
    FUZZ_CHECK(parameterProblem(c.params).empty());
    FUZZ_CHECK(isValidUtf8(describeCandidate(c)));
  }
  return 0;
}
