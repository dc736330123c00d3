// Near copies among students' C and C++ programs. A program is read as tokens
// with its comments, layout, names and literals gone and the usual rewrites of
// one statement (for and while, i++ and i += 1, x = x + y and x += y, a > b and
// b < a, a function of one return and its calls, an expression split into
// temporaries and in one piece, a variable never read and none) brought to
// one form; pairs of programs are compared by the runs of tokens they share,
// after setting aside what every solution of the exercise has (the fragments
// of straightforward reference solutions, and in a group of ten programs or
// more the fragments most of them hold), and reported on the rare choices
// they share besides.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A program's text under a name (a file name, a student).
struct SourceText {
  SourceText(std::string name_, std::string text_, std::string file_ = {})
      : name(std::move(name_)), text(std::move(text_)), file(std::move(file_)) {}

  std::string name;
  std::string text;
  std::string file;  // the path of its file, where the name is not ("": the name)
};

// A file a program includes by name: another program of the list, or one
// outside it (`of` empty). The standard headers are not listed.
struct IncludedFile {
  std::size_t program = 0;
  std::string file;  // as the #include line writes it
  std::optional<std::size_t> of;
};

std::vector<IncludedFile> findIncludes(const std::vector<SourceText>& sources);

// A program as the comparison sees it: one normalised token per element, and
// the line (1-based) of the source each came from.
struct NormalisedProgram {
  std::vector<std::string> tokens;
  std::vector<int> lines;
};

NormalisedProgram normaliseProgram(std::string_view source);

// Lines firstA..lastA of one program match lines firstB..lastB of the other.
struct MatchingRegion {
  int firstA = 0;
  int lastA = 0;
  int firstB = 0;
  int lastB = 0;
};

// How sure the comparison is that one program is copied from the other:
// "copied" takes rare evidence (the same unusual names, printed texts or
// comments beside the shared code), "likely" less; a pair below is not
// reported.
enum class Confidence { None, Likely, Copied };

// One pair of programs, by their indices in the list given (a < b).
struct SimilarPair {
  std::size_t a = 0;
  std::size_t b = 0;
  double similarity = 0;  // 0: nothing shared beyond the skeleton; 1: the same program
  double evidence = 0;    // the rare choices both made, each weighed by how few others made it
  Confidence confidence = Confidence::None;
  std::vector<MatchingRegion> regions;
  std::vector<std::string> reasons;  // why it is reported, in the teacher's words

  bool reported() const { return confidence != Confidence::None; }
};

// The similarity from which a pair with rare evidence is reported, chosen on
// the fixtures in tests/fixtures/similar and tests/fixtures/independent:
// between the highest similarity of independent programs that share rare
// choices by chance and the lowest of disguised copies.
constexpr double kDefaultCopyThreshold = 0.5;

struct SimilarityOptions {
  double threshold = kDefaultCopyThreshold;
  unsigned threads = 0;  // 0: one a core
  // The teacher's templates: their code, names, texts and comments count for
  // nothing.
  std::vector<std::string> templates;
};

// How the group's pairs score: the number of pairs by their similarity, in
// bins of a twentieth (the last holds 1 too), the pairs that share nothing
// beyond the skeleton in the first.
struct PairScores {
  static constexpr std::size_t kBins = 20;
  std::vector<std::size_t> pairs = std::vector<std::size_t>(kBins, 0);
};

// The pairs of the programs worth showing: the reported pairs, the surest
// first, then the others from the similarity at which one could be reported
// (0.6 of the threshold), or else the most similar pair; by similarity,
// highest first, then in the order of the programs. Every pair is judged,
// but only these are kept: memory grows with the programs, not their pairs.
// The scores of all the pairs into `scores` where given.
std::vector<SimilarPair> findSimilarPairs(const std::vector<SourceText>& sources,
                                          const SimilarityOptions& options = {},
                                          PairScores* scores = nullptr);

// The clusters of three programs or more that reported pairs join, each in
// the order of the programs, the clusters in the order of their first.
std::vector<std::vector<std::size_t>> findClusters(const std::vector<SimilarPair>& pairs,
                                                   std::size_t programs);

// One self-contained page (no network): the clusters, then the reported
// pairs, the surest first, each opening both programs side by side with the
// matching regions marked in one colour a region; where the scores are
// given, first a histogram of them with the threshold marked.
std::string similarHtml(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs, const PairScores* scores = nullptr,
                        double threshold = kDefaultCopyThreshold);
