// Near copies: the rewrites that must come out as one form, and the fixtures
// of tests/fixtures/similar (independent programs for two entries, and copies
// of three of them disguised lightly, more, and heavily).
#include "similar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds two program texts that must normalise to the same tokens; what is printed when they don't.
struct SameForm {
  const char* what;
  const char* one;
  const char* other;
};

class Rewrites : public testing::TestWithParam<SameForm> {};

// Only the token lists are compared, so the two texts may place their code on different lines.
// Fragments such as a lone loop are accepted too; no case has to be a whole program.
TEST_P(Rewrites, ComeOutAsOneForm) {
  const SameForm& c = GetParam();
  EXPECT_EQ(normaliseProgram(c.one).tokens, normaliseProgram(c.other).tokens) << c.what;
}

// The cases ask for one form, not for one meaning: a do-while runs its body at least once and a
// while may not, yet both must give the same tokens. The first case changes a number as well as
// the name (n += 2 against count+=3), so neither may tell two programs apart.
INSTANTIATE_TEST_SUITE_P(
    Similar, Rewrites,
    testing::Values(
        SameForm{"comments, layout and names", "int main() { int n = 0; /* x */ n += 2; }",
                 "// y\nint\nmain ( )\n{\n  int count=0;\n  count+=3; // z\n}"},
        SameForm{"for and while", "for (i = 0; i < n; i++) s += t;",
                 "i = 0; while (i < n) { s += t; i++; }"},
        SameForm{"do-while and while", "do { s += t; } while (t > e);", "while (t > e) s += t;"},
        SameForm{"i++, ++i, i += 1, i = i + 1", "i++; ++j; k += 1;", "i = i + 1; j += 1; ++k;"},
        SameForm{"x = x op y", "s = s * x / n;", "s *= x / n;"},
        SameForm{"a > b and b < a", "if (fabs(t) < e) break;", "if (e > fabs(t)) break;"},
        SameForm{"!(a < b) and a >= b", "while (!(fabs(t) < e)) s++;", "while (fabs(t) >= e) s++;"},
        SameForm{"float and double, declarations split", "float a = 1, b; double c = 2;",
                 "double a = 1; int b; float c = 2;"},
        SameForm{"std:: and using namespace", "using namespace std; cout << x << endl;",
                 "std::cout << y << std::endl;"},
        SameForm{"an endless for and while (true)", "for (;;) { s += t; }",
                 "while (true) s += t;"}),
    // Each case named by its index, so that ctest lists it readably.
    [](const testing::TestParamInfo<SameForm>& param) { return std::to_string(param.index); });

// Loads each fixture as raw bytes, under its bare file name, which author and disguise later take
// apart.
std::vector<SourceText> fixtures() {
  std::vector<SourceText> sources;
  for (const auto& entry : std::filesystem::directory_iterator(SIMILAR_FIXTURES)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    sources.push_back({entry.path().filename().string(), text.str()});
  }
  // A directory is listed in no particular order. Sorting by name keeps the indices in the pairs,
  // and the choice of group.front() below, the same on every machine.
  std::sort(sources.begin(), sources.end(),
            [](const SourceText& x, const SourceText& y) { return x.name < y.name; });
  return sources;
}

// The original a fixture is a copy of ("s1" for s1_medium.c), or its own name.
std::string author(const std::string& name) {
  // Without an underscore find returns npos, and substr then keeps the whole name.
  return name.substr(0, name.find('_'));
}
// An empty result means the name carries no disguise; the callers test for that with empty().
std::string disguise(const std::string& name) {
  for (const char* kind : {"light", "medium", "heavy"})
    if (name.find(kind) != std::string::npos) return kind;
  return "";
}

// The pairs are computed once for the whole suite and shared by its tests. They refer to programs
// by index into sources_, so neither vector may be changed or reordered after the set-up.
class Fixtures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sources_ = new std::vector<SourceText>(fixtures());
    pairs_ = new std::vector<SimilarPair>(findSimilarPairs(*sources_));
  }
  static void TearDownTestSuite() {
    delete pairs_;
    delete sources_;
  }
  const std::string& a(const SimilarPair& pair) const { return (*sources_)[pair.a].name; }
  const std::string& b(const SimilarPair& pair) const { return (*sources_)[pair.b].name; }
  // One disguised side is enough, so a light and a medium copy of one program count as copies of
  // each other. Two undisguised programs count as independent even under the same author.
  bool copies(const SimilarPair& pair) const {
    return author(a(pair)) == author(b(pair)) &&
           (!disguise(a(pair)).empty() || !disguise(b(pair)).empty());
  }
  // The pair of an original and its copy of this disguise.
  const SimilarPair& copyOf(const std::string& original, const std::string& kind) const {
    // Joining the two disguises picks the pair with the original in it, whichever side it is on:
    // "" and "light" join to "light", while a light and a medium copy join to "lightmedium" and
    // match no kind. Checking the author of one side will do, as copies has found both equal.
    for (const SimilarPair& pair : *pairs_)
      if (copies(pair) && disguise(a(pair)) + disguise(b(pair)) == kind &&
          author(a(pair)) == original)
        return pair;
    throw std::runtime_error("no copy " + original + " " + kind);
  }
  double highestIndependent() const {
    double highest = 0;
    for (const SimilarPair& pair : *pairs_)
      if (!copies(pair)) highest = std::max(highest, pair.similarity);
    return highest;
  }

  // Static because the test framework builds a new Fixtures object for each test, while these must
  // outlive them all.
  static std::vector<SourceText>* sources_;
  static std::vector<SimilarPair>* pairs_;
};
std::vector<SourceText>* Fixtures::sources_ = nullptr;
std::vector<SimilarPair>* Fixtures::pairs_ = nullptr;

TEST_F(Fixtures, EveryPairJudgedCopiedFirst) {
  const std::size_t n = sources_->size();
  // Guards the rest of the suite: with few or no fixtures the loops over pairs would pass without
  // checking anything. Fifteen programs give 15 * 14 / 2 = 105 pairs.
  ASSERT_GE(n, 15u);
  EXPECT_EQ(pairs_->size(), n * (n - 1) / 2);
  EXPECT_TRUE(std::is_sorted(pairs_->begin(), pairs_->end(),
                             [](const SimilarPair& x, const SimilarPair& y) {
                               // Copied pairs come before the others, and within each group
                               // similarity falls. Pairs equal in both compare false either way,
                               // as is_sorted requires of its ordering.
                               return x.copied != y.copied ? x.copied : x.similarity > y.similarity;
                             }));
}

TEST_F(Fixtures, NoIndependentPairIsCopied) {
  for (const SimilarPair& pair : *pairs_) {
    if (!copies(pair)) {
      EXPECT_FALSE(pair.copied) << a(pair) << " " << b(pair);
    }
  }
  // The margin of 0.05 makes this fail while independent programs are still below the threshold
  // but drawing near it.
  EXPECT_LT(highestIndependent(), kDefaultCopyThreshold - 0.05);
}

TEST_F(Fixtures, LightCopiesFoundWithTheirRegions) {
  for (const char* original : {"s1", "s2", "e2"}) {
    const SimilarPair& pair = copyOf(original, "light");
    EXPECT_TRUE(pair.copied) << original;
    EXPECT_GT(pair.similarity, 0.9) << original;
    // Stops here when there are no regions, since the loop below would then pass unnoticed. A
    // region of a single line has first equal to last, hence LE and not LT.
    ASSERT_FALSE(pair.regions.empty());
    for (const MatchingRegion& r : pair.regions) {
      EXPECT_LE(r.firstA, r.lastA);
      EXPECT_LE(r.firstB, r.lastB);
    }
  }
}

TEST_F(Fixtures, MediumCopiesFound) {
  for (const char* original : {"s1", "s2", "e2"})
    EXPECT_TRUE(copyOf(original, "medium").copied) << original;
}

// A copy put into functions of its own is not always taken for copied, but
// is nearer its original than any independent program is.
TEST_F(Fixtures, HeavyCopiesNearerThanIndependentPrograms) {
  for (const char* original : {"s1", "s2", "e2"}) {
    // The bar is set for each original separately: the closest independent program to that
    // original itself. Pairs holding only its disguised copies are left out.
    double nearestIndependent = 0;
    for (const SimilarPair& pair : *pairs_) {
      if (copies(pair)) continue;
      const auto isOriginal = [&](const std::string& name) {
        return author(name) == original && disguise(name).empty();
      };
      if (isOriginal(a(pair)) || isOriginal(b(pair)))
        nearestIndependent = std::max(nearestIndependent, pair.similarity);
    }
    EXPECT_GT(copyOf(original, "heavy").similarity, nearestIndependent) << original;
  }
}

TEST_F(Fixtures, FilesOfTheSameBytesAreCopiedWhateverTheGroupHolds) {
  // A group whose programs all come from one: what they share is no skeleton
  // of the exercise when three students handed in one file.
  std::vector<SourceText> group;
  for (const SourceText& source : *sources_)
    if (author(source.name) == "s1") group.push_back(source);
  ASSERT_GE(group.size(), 4u);
  // Taken by value: the push_back calls may move the vector's elements, and a reference to the
  // front would then dangle.
  const SourceText original = group.front();
  group.push_back({"again1", original.text});
  group.push_back({"again2", original.text});
  int same = 0;
  for (const SimilarPair& pair : findSimilarPairs(group)) {
    // Selects by content and not by name, so the disguised copies in the group are passed over.
    if (group[pair.a].text != group[pair.b].text) continue;
    ++same;
    EXPECT_TRUE(pair.copied) << group[pair.a].name << " " << group[pair.b].name;
    EXPECT_EQ(pair.similarity, 1);
  }
  // Three equal files make three pairs: the first with again1, the first with again2, and again1
  // with again2. The count also proves that the checks in the loop ran.
  EXPECT_EQ(same, 3);
}

TEST(Similar, TinyAndEmptyProgramsAreNoEvidence) {
  // The programs a and b are identical and still must not be judged copied, as they are too short
  // to prove anything. The empty and the broken text must be paired like the rest, giving 4 * 3 /
  // 2 = 6 pairs.
  const std::vector<SimilarPair> pairs = findSimilarPairs({{"a", "int main() { return 0; }"},
                                                           {"b", "int main() { return 0; }"},
                                                           {"c", ""},
                                                           {"d", "}}}((( /* unterminated"}});
  ASSERT_EQ(pairs.size(), 6u);
  for (const SimilarPair& pair : pairs) EXPECT_FALSE(pair.copied);
}

}  // namespace
