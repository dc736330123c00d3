// Pairs of programs compared by fingerprints: every run of kGram normalised
// tokens hashed, the runs of the skeleton set aside, and for each pair the
// longest stretches of runs the two share, greedily, as the matching regions.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "similar.h"

// The straightforward solutions of the exercise (skeleton.cpp).
std::vector<std::string_view> referenceSolutions();

namespace {

// Tokens in a fingerprinted run: long enough that independent programs rarely
// share one by chance once names and literals are gone, short enough to fit
// inside one statement that a disguise moved.
constexpr std::size_t kGram = 8;
// A match shorter than this many runs in a row is taken for chance.
constexpr std::size_t kShortestMatch = 3;
// A copied pair shares at least this many tokens beyond the skeleton in each
// program: a few lines are no evidence.
constexpr int kFewestCopiedTokens = 30;
// In a group of at least this many programs, a run that more than half of
// them hold is part of the skeleton.
constexpr std::size_t kGroupForSkeleton = 4;

std::uint64_t tokenHash(const std::string& token) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : token) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Fingerprints {
  std::vector<int> lines;
  std::vector<std::uint64_t> grams;              // grams[i]: tokens i .. i + kGram - 1
  std::unordered_map<std::uint64_t, int> first;  // where each gram first occurs
};

Fingerprints fingerprint(const NormalisedProgram& program) {
  Fingerprints f;
  f.lines = program.lines;
  const std::size_t n = program.tokens.size();
  if (n < kGram) return f;
  std::vector<std::uint64_t> hashes(n);
  for (std::size_t i = 0; i < n; ++i) hashes[i] = tokenHash(program.tokens[i]);
  f.grams.resize(n - kGram + 1);
  for (std::size_t i = 0; i + kGram <= n; ++i) {
    std::uint64_t h = 0;
    for (std::size_t j = 0; j < kGram; ++j) h = (h * 0x100000001b3ull) ^ hashes[i + j];
    f.grams[i] = h;
    f.first.emplace(h, static_cast<int>(i));
  }
  return f;
}

const std::unordered_set<std::uint64_t>& referenceSkeleton() {
  static const std::unordered_set<std::uint64_t> grams = [] {
    std::unordered_set<std::uint64_t> all;
    for (std::string_view source : referenceSolutions())
      for (std::uint64_t h : fingerprint(normaliseProgram(source)).grams) all.insert(h);
    return all;
  }();
  return grams;
}

struct Judged {
  double similarity = 0;
  int coveredA = 0;
  int coveredB = 0;
  std::vector<MatchingRegion> regions;
};

class Comparison {
 public:
  Comparison(const std::vector<SourceText>& sources, const SimilarityOptions& options)
      : options_(options) {
    programs_.reserve(sources.size());
    for (const SourceText& source : sources) {
      programs_.push_back(fingerprint(normaliseProgram(source.text)));
      texts_.push_back(source.text);
    }
    findSkeleton();
  }

  std::vector<SimilarPair> run() {
    const std::size_t n = programs_.size();
    std::vector<std::vector<SimilarPair>> rows(n);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      Scratch scratch;
      for (std::size_t a = next++; a < n; a = next++)
        for (std::size_t b = a + 1; b < n; ++b) rows[a].push_back(judgePair(a, b, &scratch));
    };
    unsigned threads = options_.threads;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(n, 1)));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
      try {
        workers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there are do the work
      }
    }
    work();
    for (std::thread& worker : workers) worker.join();
    std::vector<SimilarPair> pairs;
    pairs.reserve(n * (n - (n > 0)) / 2);
    for (std::vector<SimilarPair>& row : rows)
      for (SimilarPair& pair : row) pairs.push_back(std::move(pair));
    std::stable_sort(pairs.begin(), pairs.end(), [](const SimilarPair& x, const SimilarPair& y) {
      if (x.copied != y.copied) return x.copied;
      return x.similarity > y.similarity;
    });
    return pairs;
  }

 private:
  struct Scratch {
    std::vector<char> coveredA;
    std::vector<char> coveredB;
  };

  // Runs of the reference solutions, and in a group the runs most programs hold.
  void findSkeleton() {
    skeleton_ = referenceSkeleton();
    const std::size_t n = programs_.size();
    if (n < kGroupForSkeleton) return;
    // Files of the same bytes count once: three handed-in copies of one
    // program do not make it what every solution holds.
    std::unordered_set<std::string_view> seen;
    std::unordered_map<std::uint64_t, std::size_t> holders;
    std::size_t distinct = 0;
    for (std::size_t p = 0; p < n; ++p) {
      if (!seen.insert(texts_[p]).second) continue;
      ++distinct;
      for (const auto& [h, at] : programs_[p].first) ++holders[h];
    }
    if (distinct < kGroupForSkeleton) return;
    for (const auto& [h, count] : holders)
      if (2 * count > distinct) skeleton_.insert(h);
  }

  // Tokens of a program in runs outside the skeleton.
  int ownTokens(const Fingerprints& f, std::vector<char>* covered) const {
    covered->assign(f.lines.size(), 0);
    for (std::size_t i = 0; i < f.grams.size(); ++i)
      if (!skeleton_.count(f.grams[i])) std::fill_n(covered->begin() + i, kGram, 1);
    return static_cast<int>(std::count(covered->begin(), covered->end(), 1));
  }

  SimilarPair judgePair(std::size_t a, std::size_t b, Scratch* scratch) const {
    const Fingerprints& fa = programs_[a];
    const Fingerprints& fb = programs_[b];
    SimilarPair pair;
    pair.a = a;
    pair.b = b;
    // The same file, whatever the group holds, unless too short to say anything.
    if (texts_[a] == texts_[b] && fa.lines.size() >= kFewestCopiedTokens) {
      const int lines = static_cast<int>(std::count(texts_[a].begin(), texts_[a].end(), '\n')) +
                        (texts_[a].back() != '\n');
      pair.similarity = 1;
      pair.copied = true;
      pair.regions = {{1, lines, 1, lines}};
      return pair;
    }
    scratch->coveredA.assign(fa.lines.size(), 0);
    scratch->coveredB.assign(fb.lines.size(), 0);
    for (std::size_t i = 0; i < fa.grams.size();) {
      const auto found = skeleton_.count(fa.grams[i]) ? fb.first.end() : fb.first.find(fa.grams[i]);
      if (found == fb.first.end()) {
        ++i;
        continue;
      }
      const std::size_t j = static_cast<std::size_t>(found->second);
      std::size_t length = 1;
      while (i + length < fa.grams.size() && j + length < fb.grams.size() &&
             fa.grams[i + length] == fb.grams[j + length])
        ++length;
      if (length >= kShortestMatch) {
        for (std::size_t t = 0; t < length; ++t) {
          if (skeleton_.count(fa.grams[i + t])) continue;
          std::fill_n(scratch->coveredA.begin() + i + t, kGram, 1);
          std::fill_n(scratch->coveredB.begin() + j + t, kGram, 1);
        }
        const std::size_t lastA = i + length - 1 + kGram - 1;
        const std::size_t lastB = j + length - 1 + kGram - 1;
        const auto [firstA, endA] =
            std::minmax_element(fa.lines.begin() + i, fa.lines.begin() + lastA + 1);
        const auto [firstB, endB] =
            std::minmax_element(fb.lines.begin() + j, fb.lines.begin() + lastB + 1);
        pair.regions.push_back({*firstA, *endA, *firstB, *endB});
      }
      i += length;
    }
    const int coveredA =
        static_cast<int>(std::count(scratch->coveredA.begin(), scratch->coveredA.end(), 1));
    const int coveredB =
        static_cast<int>(std::count(scratch->coveredB.begin(), scratch->coveredB.end(), 1));
    if (coveredA == 0) {
      pair.regions.clear();
      return pair;
    }
    const int own = ownTokens(fa, &scratch->coveredA) + ownTokens(fb, &scratch->coveredB);
    pair.similarity = own == 0 ? 0 : std::min(1.0, double(coveredA + coveredB) / own);
    pair.copied = pair.similarity >= options_.threshold &&
                  std::min(coveredA, coveredB) >= kFewestCopiedTokens;
    pair.regions = mergedRegions(std::move(pair.regions));
    return pair;
  }

  // Regions in the order of the first program, those that overlap in both
  // programs joined.
  static std::vector<MatchingRegion> mergedRegions(std::vector<MatchingRegion> regions) {
    std::sort(regions.begin(), regions.end(), [](const MatchingRegion& x, const MatchingRegion& y) {
      return x.firstA != y.firstA ? x.firstA < y.firstA : x.firstB < y.firstB;
    });
    std::vector<MatchingRegion> merged;
    for (const MatchingRegion& r : regions) {
      if (!merged.empty()) {
        MatchingRegion& last = merged.back();
        if (r.firstA <= last.lastA + 1 && r.firstB <= last.lastB + 1 &&
            r.lastB + 1 >= last.firstB) {
          last.lastA = std::max(last.lastA, r.lastA);
          last.firstB = std::min(last.firstB, r.firstB);
          last.lastB = std::max(last.lastB, r.lastB);
          continue;
        }
      }
      merged.push_back(r);
    }
    return merged;
  }

  SimilarityOptions options_;
  std::vector<Fingerprints> programs_;
  std::vector<std::string_view> texts_;  // the sources as given, alive while the comparison runs
  std::unordered_set<std::uint64_t> skeleton_;
};

}  // namespace

std::vector<SimilarPair> findSimilarPairs(const std::vector<SourceText>& sources,
                                          const SimilarityOptions& options) {
  return Comparison(sources, options).run();
}
