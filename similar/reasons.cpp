// Why a pair is reported, in the teacher's words: the longest matching
// regions, and the rare features both programs hold, weighed.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "evidence.h"
#include "similar.h"

namespace {

std::string shownLines(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

}  // namespace

// Walks both lists in step, moving past the smaller key, so each must be sorted by key without
// repeats, as programFeatures leaves them. Since the key covers kind and text, equal keys count as
// the same feature, and the copy from `a` stands for both.
double sharedEvidence(const std::vector<Feature>& a, const std::vector<Feature>& b,
                      const std::function<double(const Feature&)>& weight,
                      std::vector<std::string>* reasons) {
  // Indexed by Feature::Kind, so the titles must keep the order of the enum, as must `shared`.
  static constexpr const char* kTitles[] = {
      "одинаковые необычные имена: ", "одинаковые тексты в кавычках: ", "одинаковые комментарии: ",
      "одинаково записанные строки: "};
  std::vector<std::string> shared[4];
  double evidence = 0;
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() && y != b.end()) {
    if (x->key < y->key) {
      ++x;
    } else if (y->key < x->key) {
      ++y;
    } else {
      const double w = weight(*x);
      evidence += w;
      // A feature weighed at zero adds nothing to the evidence, so it is not shown as a reason
      // either.
      if (w > 0) shared[int(x->kind)].push_back(x->text);
      ++x;
      ++y;
    }
  }
  for (int kind = 0; kind < 4; ++kind) {
    if (shared[kind].empty()) continue;
    std::string line = kTitles[kind];
    // Shared lines are only counted, not quoted.
    if (kind == int(Feature::Kind::Line)) {
      reasons->push_back(line + std::to_string(shared[kind].size()));
      continue;
    }
    // The three quoted are the first by key, not the heaviest; with five shared, the text ends in
    // "и ещё 2".
    for (std::size_t i = 0; i < shared[kind].size() && i < 3; ++i)
      line += (i > 0 ? ", " : "") +
              (kind == int(Feature::Kind::Comment) ? "«" + shared[kind][i] + "»" : shared[kind][i]);
    if (shared[kind].size() > 3) line += " и ещё " + std::to_string(shared[kind].size() - 3);
    reasons->push_back(line);
  }
  return evidence;
}

std::string fragmentsReason(const std::vector<MatchingRegion>& regions) {
  std::vector<MatchingRegion> longest = regions;
  // Length is measured in the first program's lines alone. Sorting a copy leaves the caller's
  // order as it was.
  std::sort(longest.begin(), longest.end(), [](const MatchingRegion& x, const MatchingRegion& y) {
    return x.lastA - x.firstA > y.lastA - y.firstA;
  });
  std::string line = "общие редкие фрагменты: ";
  for (std::size_t i = 0; i < longest.size() && i < 2; ++i)
    line += (i > 0 ? "; " : "") + std::string("строки ") +
            shownLines(longest[i].firstA, longest[i].lastA) + " и " +
            shownLines(longest[i].firstB, longest[i].lastB);
  return line;
}

// Regions in the order of the first program, those that overlap in both
// programs joined.
std::vector<MatchingRegion> mergedRegions(std::vector<MatchingRegion> regions) {
  std::sort(regions.begin(), regions.end(), [](const MatchingRegion& x, const MatchingRegion& y) {
    return x.firstA != y.firstA ? x.firstA < y.firstA : x.firstB < y.firstB;
  });
  std::vector<MatchingRegion> merged;
  for (const MatchingRegion& r : regions) {
    if (!merged.empty()) {
      MatchingRegion& last = merged.back();
      // The + 1 also joins regions that merely touch: 10–20 with 5–15 and 21–30 with 16–25 become
      // 10–30 with 5–25. The second program's side is tested at both ends because the sort orders
      // only the first's.
      if (r.firstA <= last.lastA + 1 && r.firstB <= last.lastB + 1 && r.lastB + 1 >= last.firstB) {
        last.lastA = std::max(last.lastA, r.lastA);
        // firstA needs no update, as the sort puts the smallest first; firstB may still move down.
        last.firstB = std::min(last.firstB, r.firstB);
        last.lastB = std::max(last.lastB, r.lastB);
        continue;
      }
    }
    merged.push_back(r);
  }
  return merged;
}
