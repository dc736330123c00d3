// Near copies among students' C and C++ programs. A program is read as tokens
// with its comments, layout, names and literals gone and the usual rewrites of
// one statement (for and while, i++ and i += 1, x = x + y and x += y, a > b and
// b < a) brought to one form; pairs of programs are compared by the runs of
// tokens they share, after setting aside what every solution of the exercise
// has: the fragments of straightforward reference solutions, and in a group of
// several programs the fragments most of them hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A program's text under a name (a file name, a student).
struct SourceText {
  std::string name;
  std::string text;
};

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

// One pair of programs, by their indices in the list given (a < b).
struct SimilarPair {
  std::size_t a = 0;
  std::size_t b = 0;
  double similarity = 0;  // 0: nothing shared beyond the skeleton; 1: the same program
  bool copied = false;    // similarity at or above the threshold, over enough tokens
  std::vector<MatchingRegion> regions;
};

// The similarity at which a pair is taken for copied, chosen on the fixtures
// in tests/fixtures/similar: between the highest similarity of independent
// programs and the lowest of disguised copies.
constexpr double kDefaultCopyThreshold = 0.5;

struct SimilarityOptions {
  double threshold = kDefaultCopyThreshold;
  unsigned threads = 0;  // 0: one a core
};

// Every pair of the programs judged: copied pairs first, then by similarity,
// highest first, then in the order of the programs.
std::vector<SimilarPair> findSimilarPairs(const std::vector<SourceText>& sources,
                                          const SimilarityOptions& options = {});
