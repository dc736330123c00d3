// Pairs of programs compared by fingerprints: every run of kGram normalised
// tokens hashed, the runs of the skeleton set aside, and for each pair the
// longest stretches of runs the two share, greedily, as the matching regions.
// A run or a feature that several programs of the group hold weighs the less
// the more hold it: a template a few students share is no evidence.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "evidence.h"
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
// them hold is part of the skeleton; in a smaller one the copies of one
// program may be the half.
constexpr std::size_t kGroupForSkeleton = 10;

// Without rare evidence, a pair is reported on its code alone from this
// similarity, and only where the group's own pairs seldom come near it.
constexpr double kCodeAlone = 0.85;
// Rare evidence that makes a pair "copied" rather than "likely" (two rare
// choices shared, or eight lines laid out alike).
constexpr double kStrongEvidence = 2;
// The similarity at which one rare choice shared makes a pair "copied".
constexpr double kNearlyAll = 0.9;
// With strong evidence, a similarity of this part of the threshold suffices
// for "likely".
constexpr double kLessCode = 0.6;

struct Fingerprints {
  std::vector<int> lines;
  std::vector<std::uint64_t> grams;              // grams[i]: tokens i .. i + kGram - 1
  std::unordered_map<std::uint64_t, int> first;  // where each gram first occurs
  std::vector<float> weights;                    // each token's, from its runs
  double ownWeight = 0;                          // of the tokens outside the skeleton
  std::vector<Feature> features;
};

Fingerprints fingerprint(const NormalisedProgram& program) {
  Fingerprints f;
  f.lines = program.lines;
  const std::size_t n = program.tokens.size();
  if (n < kGram) return f;
  std::vector<std::uint64_t> hashes(n);
  for (std::size_t i = 0; i < n; ++i) hashes[i] = textHash(program.tokens[i]);
  f.grams.resize(n - kGram + 1);
  for (std::size_t i = 0; i + kGram <= n; ++i) {
    std::uint64_t h = 0;
    for (std::size_t j = 0; j < kGram; ++j) h = (h * 0x100000001b3ull) ^ hashes[i + j];
    f.grams[i] = h;
    f.first.emplace(h, static_cast<int>(i));
  }
  return f;
}

// The runs and the features of the reference solutions.
struct Reference {
  std::unordered_set<std::uint64_t> grams;
  std::unordered_set<std::uint64_t> features;
};

const Reference& reference() {
  static const Reference all = [] {
    Reference r;
    for (std::string_view source : referenceSolutions()) {
      for (std::uint64_t h : fingerprint(normaliseProgram(source)).grams) r.grams.insert(h);
      for (const Feature& f : programFeatures(source)) r.features.insert(f.key);
    }
    return r;
  }();
  return all;
}

// Weight of what `holders` distinct programs of `distinct` hold: 0 for what
// most of a group holds, 1 for what two hold, a quarter for what four hold
// (a template a few students share is little evidence).
float rarity(std::size_t holders, std::size_t distinct) {
  if (distinct >= kGroupForSkeleton && 2 * holders > distinct) return 0;
  const float share = 2.0f / static_cast<float>(std::max<std::size_t>(holders, 2));
  return share * share;
}

class Comparison {
 public:
  Comparison(const std::vector<SourceText>& sources, const SimilarityOptions& options)
      : options_(options) {
    programs_.reserve(sources.size());
    for (const SourceText& source : sources) {
      programs_.push_back(fingerprint(normaliseProgram(source.text)));
      programs_.back().features = programFeatures(source.text);
      texts_.push_back(source.text);
    }
    weigh();
  }

  std::vector<SimilarPair> run(PairScores* scores) {
    const std::size_t n = programs_.size();
    // Each worker judges whole rows with scratch space of its own.
    std::vector<Scratch> scratches(workerCount(n, options_.threads));
    for (Scratch& scratch : scratches) scratch.counts.assign(n, 0);
    forEachIndex(n, options_.threads,
                 [&](std::size_t a, unsigned worker) { judgeRow(a, &scratches[worker]); });
    // The pairs not judged share no run beyond the skeleton: similarity 0.
    std::vector<std::size_t> histogram(kBins + 1, 0);
    std::vector<SimilarPair> pairs;
    std::size_t judged = 0;
    const SimilarPair* highest = nullptr;
    for (Scratch& scratch : scratches) {
      for (std::size_t bin = 0; bin <= kBins; ++bin) {
        histogram[bin] += scratch.histogram.empty() ? 0 : scratch.histogram[bin];
        judged += scratch.histogram.empty() ? 0 : scratch.histogram[bin];
      }
      if (scratch.highest.has_value() &&
          (highest == nullptr || scratch.highest->similarity > highest->similarity ||
           (scratch.highest->similarity == highest->similarity &&
            std::pair(scratch.highest->a, scratch.highest->b) < std::pair(highest->a, highest->b))))
        highest = &*scratch.highest;
    }
    histogram[0] += n * (n - (n > 0)) / 2 - judged;
    if (scores != nullptr) {
      scores->pairs.assign(PairScores::kBins, 0);
      for (std::size_t bin = 0; bin <= kBins; ++bin)
        scores->pairs[std::min(PairScores::kBins - 1, bin * PairScores::kBins / kBins)] +=
            histogram[bin];
    }
    const double bar = codeAloneBar(histogram);
    for (Scratch& scratch : scratches)
      for (SimilarPair& pair : scratch.kept) {
        judgeConfidence(&pair, bar);
        pairs.push_back(std::move(pair));
      }
    // The most similar pair, if none is kept, for the report to name.
    if (pairs.empty() && highest != nullptr) pairs.push_back(*highest);
    std::sort(pairs.begin(), pairs.end(), [](const SimilarPair& x, const SimilarPair& y) {
      if (x.confidence != y.confidence) return x.confidence > y.confidence;
      if (x.similarity != y.similarity) return x.similarity > y.similarity;
      return std::pair(x.a, x.b) < std::pair(y.a, y.b);
    });
    return pairs;
  }

 private:
  // The similarities of the judged pairs, in bins of a thousandth.
  static constexpr std::size_t kBins = 1000;

  struct Scratch {
    std::vector<char> coveredA;
    std::vector<char> coveredB;
    std::vector<std::uint32_t> counts;  // of the runs program a shares with each other
    std::vector<std::size_t> touched;   // the programs whose count is not 0
    std::vector<std::size_t> histogram;
    std::vector<SimilarPair> kept;
    std::optional<SimilarPair> highest;
  };

  // The pairs of program a with the later programs that share enough runs
  // outside the skeleton to match at all (or its very bytes), judged.
  void judgeRow(std::size_t a, Scratch* scratch) const {
    if (scratch->histogram.empty()) scratch->histogram.assign(kBins + 1, 0);
    const auto touch = [&](std::size_t b, std::uint32_t count) {
      if (b <= a) return;
      if (scratch->counts[b] == 0) scratch->touched.push_back(b);
      scratch->counts[b] = std::max<std::uint32_t>(scratch->counts[b] + 1, count);
    };
    for (const auto& [h, at] : programs_[a].first) {
      const auto holders = postings_.find(h);
      if (holders != postings_.end())
        for (std::uint32_t b : holders->second) touch(b, 0);
    }
    for (std::size_t b : sameText_[a]) touch(b, kShortestMatch);
    for (std::size_t b : scratch->touched) {
      const bool candidate = scratch->counts[b] >= kShortestMatch;
      scratch->counts[b] = 0;
      if (!candidate) continue;
      SimilarPair pair = judgePair(a, b, scratch);
      ++scratch->histogram[static_cast<std::size_t>(pair.similarity * kBins)];
      if (!scratch->highest.has_value() || pair.similarity > scratch->highest->similarity)
        scratch->highest = pair;
      // Kept only what may be reported: memory grows with the programs,
      // not with their pairs.
      if (pair.confidence != Confidence::None || pair.similarity >= keptFrom())
        scratch->kept.push_back(std::move(pair));
    }
    scratch->touched.clear();
  }

  // The lowest similarity a pair can be reported at.
  double keptFrom() const { return options_.threshold * kLessCode; }

  // The skeleton (the reference solutions' runs, and in a group the runs
  // most programs hold), and every token's and feature's weight.
  void weigh() {
    skeleton_ = reference().grams;
    // Files of the same bytes count once: three handed-in copies of one
    // program do not make it what every solution holds.
    std::unordered_map<std::string_view, std::vector<std::size_t>> seen;
    std::unordered_map<std::uint64_t, std::size_t> gramHolders;
    sameText_.resize(programs_.size());
    for (std::size_t p = 0; p < programs_.size(); ++p) {
      std::vector<std::size_t>& same = seen[texts_[p]];
      for (std::size_t q : same) sameText_[q].push_back(p);
      same.push_back(p);
      if (same.size() > 1) continue;
      ++distinct_;
      for (const auto& [h, at] : programs_[p].first) ++gramHolders[h];
      for (const Feature& f : programs_[p].features) ++featureHolders_[f.key];
    }
    for (const auto& [h, count] : gramHolders)
      if (rarity(count, distinct_) == 0) skeleton_.insert(h);
    for (const std::string& text : options_.templates) {
      for (std::uint64_t h : fingerprint(normaliseProgram(text)).grams) skeleton_.insert(h);
      for (const Feature& f : programFeatures(text)) templateFeatures_.insert(f.key);
    }
    for (std::size_t p = 0; p < programs_.size(); ++p)
      for (const auto& [h, at] : programs_[p].first)
        if (!skeleton_.count(h)) postings_[h].push_back(static_cast<std::uint32_t>(p));
    for (Fingerprints& f : programs_) {
      f.weights.assign(f.lines.size(), 0);
      for (std::size_t i = 0; i < f.grams.size(); ++i) {
        if (skeleton_.count(f.grams[i])) continue;
        const float w = rarity(gramHolders[f.grams[i]], distinct_);
        for (std::size_t t = i; t < i + kGram; ++t) f.weights[t] = std::max(f.weights[t], w);
      }
      f.ownWeight = 0;
      for (float w : f.weights) f.ownWeight += w;
    }
  }

  double covered(const Fingerprints& f, const std::vector<char>& flags) const {
    double sum = 0;
    for (std::size_t t = 0; t < flags.size(); ++t)
      if (flags[t]) sum += f.weights[t];
    return sum;
  }

  // The weight of a feature both programs hold.
  double featureWeight(const Feature& f) const {
    if (reference().features.count(f.key) || templateFeatures_.count(f.key)) return 0;
    return f.weight * rarity(featureHolders_.at(f.key), distinct_);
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
      pair.confidence = Confidence::Copied;
      pair.regions = {{1, lines, 1, lines}};
      pair.reasons = {"одинаковые файлы"};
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
    const auto count = [](const std::vector<char>& flags) {
      return static_cast<int>(std::count(flags.begin(), flags.end(), 1));
    };
    if (count(scratch->coveredA) == 0) {
      pair.regions.clear();
      return pair;
    }
    const double own = fa.ownWeight + fb.ownWeight;
    const double shared = covered(fa, scratch->coveredA) + covered(fb, scratch->coveredB);
    pair.similarity = own == 0 ? 0 : std::min(1.0, shared / own);
    pair.regions = mergedRegions(std::move(pair.regions));
    if (std::min(count(scratch->coveredA), count(scratch->coveredB)) >= kFewestCopiedTokens)
      pair.evidence = sharedEvidence(
          fa.features, fb.features, [this](const Feature& f) { return featureWeight(f); },
          &pair.reasons);
    else
      pair.evidence = -1;  // too little shared to be evidence at all
    return pair;
  }

  // The similarity from which code alone, without rare evidence, makes a
  // pair "likely": kCodeAlone, or in a group whose pairs often come near it,
  // well above what one pair in twenty reaches.
  static double codeAloneBar(const std::vector<std::size_t>& histogram) {
    std::size_t pairs = 0;
    for (std::size_t count : histogram) pairs += count;
    if (pairs < 45) return kCodeAlone;
    std::size_t below = 0;
    std::size_t bin = 0;
    while (bin < kBins && (below += histogram[bin]) * 20 < pairs * 19) ++bin;
    return std::max(kCodeAlone, std::min(0.95, double(bin) / kBins + 0.3));
  }

  // "copied": shared code and strong rare evidence, or nearly all the code
  // and some; "likely": shared code and some evidence, much shared code
  // alone, or strong evidence beside less code (a copy disguised heavily
  // keeps its texts).
  void judgeConfidence(SimilarPair* pair, double codeAlone) const {
    if (pair->confidence == Confidence::Copied || pair->evidence < 0) return;
    const double s = pair->similarity;
    const double e = pair->evidence;
    const double t = options_.threshold;
    if (s >= t && (e >= kStrongEvidence || (s >= kNearlyAll && e >= 1)))
      pair->confidence = Confidence::Copied;
    else if ((s >= t && e >= 1) || s >= codeAlone || (s >= t * kLessCode && e >= kStrongEvidence))
      pair->confidence = Confidence::Likely;
    if (!pair->reported()) {
      pair->reasons.clear();
      return;
    }
    pair->reasons.insert(pair->reasons.begin(), fragmentsReason(pair->regions));
  }

  SimilarityOptions options_;
  std::vector<Fingerprints> programs_;
  std::vector<std::string_view> texts_;  // the sources as given, alive while the comparison runs
  std::unordered_set<std::uint64_t> skeleton_;
  std::unordered_set<std::uint64_t> templateFeatures_;
  // The programs that hold each run outside the skeleton.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> postings_;
  std::vector<std::vector<std::size_t>> sameText_;  // the later programs of the same bytes
  std::unordered_map<std::uint64_t, std::size_t> featureHolders_;
  std::size_t distinct_ = 0;
};

}  // namespace

std::vector<SimilarPair> findSimilarPairs(const std::vector<SourceText>& sources,
                                          const SimilarityOptions& options, PairScores* scores) {
  std::vector<SimilarPair> pairs = Comparison(sources, options).run(scores);
  // A program that includes another's file is that program: copied,
  // whatever its own tokens say.
  for (const IncludedFile& include : findIncludes(sources)) {
    if (!include.of.has_value()) continue;
    const std::size_t a = std::min(include.program, *include.of);
    const std::size_t b = std::max(include.program, *include.of);
    auto pair = std::find_if(pairs.begin(), pairs.end(),
                             [&](const SimilarPair& p) { return p.a == a && p.b == b; });
    if (pair == pairs.end()) {
      pair = pairs.insert(pairs.end(), SimilarPair());
      pair->a = a;
      pair->b = b;
    }
    pair->confidence = Confidence::Copied;
    pair->reasons.insert(pair->reasons.begin(),
                         "программа включает файл другой: #include \"" + include.file + "\"");
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const SimilarPair& x, const SimilarPair& y) {
    return x.confidence > y.confidence;
  });
  return pairs;
}
