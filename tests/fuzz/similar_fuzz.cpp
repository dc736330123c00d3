// Fuzzes the comparison of programs: the input, cut at its first NUL byte,
// is two programs of any bytes, judged as a group of three (the first twice).
// Whatever they hold, every similarity lies in 0..1, every region in the
// lines of its programs, a pair has reasons when it is reported, the page is
// valid UTF-8, each include names a program, and a cluster has three.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "similar.h"
#include "text.h"

namespace {

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = std::min(bytes.find('\0'), bytes.size());
  const std::vector<SourceText> sources = {{"a.c", bytes.substr(0, cut)},
                                           {"b.c", cut < size ? bytes.substr(cut + 1) : ""},
                                           {"c.c", bytes.substr(0, cut)}};
  const std::vector<SimilarPair> pairs = findSimilarPairs(sources);
  for (const SimilarPair& pair : pairs) {
    FUZZ_CHECK(pair.a < pair.b && pair.b < sources.size());
    FUZZ_CHECK(pair.similarity >= 0 && pair.similarity <= 1);
    FUZZ_CHECK(pair.reported() == !pair.reasons.empty());
    for (const MatchingRegion& r : pair.regions) {
      FUZZ_CHECK(1 <= r.firstA && r.firstA <= r.lastA && r.lastA <= lines(sources[pair.a].text));
      FUZZ_CHECK(1 <= r.firstB && r.firstB <= r.lastB && r.lastB <= lines(sources[pair.b].text));
    }
  }
  for (const IncludedFile& include : findIncludes(sources))
    FUZZ_CHECK(include.program < sources.size() &&
               (!include.of.has_value() || *include.of < sources.size()));
  const std::string page = similarHtml(sources, pairs);
  FUZZ_CHECK(isValidUtf8(page));
  for (const std::vector<std::size_t>& cluster : findClusters(pairs, sources.size()))
    FUZZ_CHECK(cluster.size() >= 3);
  return 0;
}
