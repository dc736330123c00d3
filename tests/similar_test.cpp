// Near copies: the rewrites that must come out as one form; a group of
// independent programs (tests/fixtures/independent and the originals of
// tests/fixtures/similar) in which no pair is reported; the copies of
// tests/fixtures/similar, disguised lightly, more, and heavily, put into it;
// a teacher's template; a cluster of three.
#include "similar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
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

INSTANTIATE_TEST_SUITE_P(
    Similar, Rewrites,
    testing::Values(
        SameForm{"comments, layout and names", "int main() { int n = 0; /* x */ n += 2; }",
                 "// y\nint\nmain ( )\n{\n  int count=0;\n  count+=3; // z\n}"},
        SameForm{"for and while", "for (i = 0; i < n; i++) s += t; f(s);",
                 "i = 0; while (i < n) { s += t; i++; } f(s);"},
        SameForm{"do-while and while", "do { s += t; } while (t > e); f(s);",
                 "while (t > e) s += t; f(s);"},
        SameForm{"i++, ++i, i += 1, i = i + 1", "i++; ++j; k += 1; f(i, j, k);",
                 "i = i + 1; j += 1; ++k; f(i, j, k);"},
        SameForm{"x = x op y", "s = s * x / n; f(s);", "s *= x / n; f(s);"},
        SameForm{"a > b and b < a", "if (fabs(t) < e) break;", "if (e > fabs(t)) break;"},
        SameForm{"!(a < b) and a >= b", "while (!(fabs(t) < e)) s++;", "while (fabs(t) >= e) s++;"},
        SameForm{"float and double, declarations split", "float a = 1, b; double c = 2;",
                 "double a = 1; int b; float c = 2;"},
        SameForm{"std:: and using namespace", "using namespace std; cout << x << endl;",
                 "std::cout << y << std::endl;"},
        SameForm{"an endless for and while (true)", "for (;;) { s += t; } f(s);",
                 "while (true) s += t; f(s);"},
        SameForm{"an expression split into temporaries",
                 "double p = pow(x, k); double q = p / k; s = s + q; printf(\"%f\", s);",
                 "s += pow(x, k) / k; printf(\"%f\", s);"},
        SameForm{"a temporary returned", "double f(double v) { double r = v * v; return r; }",
                 "double f(double v) { return v * v; }"},
        SameForm{"a variable set but never read, with its statements",
                 "int unused = 0, m; s += t; unused++; m = s * 2; if (t < e) ++m; f(s);",
                 "s += t; if (t < e) {} f(s);"},
        SameForm{
            "a function of one return in place of its calls",
            "float f(float v, int m) { return pow(v, m) / m; } void g() { s += f(x, k + 1); }",
            "float f(float v, int m) { return pow(v, m) / m; } void g() { s += pow(x, k + 1) / "
            "(k + 1); }"}),
    // Each case named by its index, so that ctest lists it readably.
    [](const testing::TestParamInfo<SameForm>& param) { return std::to_string(param.index); });

// What is read more than once, or elsewhere than first in an assignment,
// stays a name: put in there, the expressions the exercise prescribes would
// make independent programs alike.
TEST(Similar, TemporaryReadTwiceOrInsideAnExpressionStays) {
  EXPECT_NE(normaliseProgram("t = a * b; s += t; f(t, s);").tokens,
            normaliseProgram("s += a * b; f(a * b, s);").tokens);
  EXPECT_NE(normaliseProgram("y = 1 / (1 + x * x); printf(\"%f\", y);").tokens,
            normaliseProgram("printf(\"%f\", 1 / (1 + x * x));").tokens);
  EXPECT_NE(normaliseProgram("h = (b - a) / 10; x = a + i * h; f(x);").tokens,
            normaliseProgram("x = a + i * ((b - a) / 10); f(x);").tokens);
}

std::vector<SourceText> readFolder(const std::string& folder) {
  std::vector<SourceText> sources;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    sources.push_back({entry.path().filename().string(), text.str()});
  }
  std::sort(sources.begin(), sources.end(),
            [](const SourceText& x, const SourceText& y) { return x.name < y.name; });
  return sources;
}

const SourceText& named(const std::vector<SourceText>& sources, const std::string& prefix) {
  for (const SourceText& source : sources)
    if (source.name.rfind(prefix, 0) == 0) return source;
  throw std::runtime_error("no fixture " + prefix);
}

// A group as a teacher has one: independent programs of three variants written
// in many styles (tests/fixtures/independent), and the independent programs
// of tests/fixtures/similar, the originals of its copies among them.
std::vector<SourceText> independentGroup() {
  std::vector<SourceText> group = readFolder(INDEPENDENT_FIXTURES);
  const std::vector<SourceText> similar = readFolder(SIMILAR_FIXTURES);
  for (const char* name : {"s1_", "s2_", "s3_", "s4_", "s5_", "s6_", "e1_", "e2_", "e3_"})
    group.push_back(named(similar, name));
  return group;
}

std::string names(const std::vector<SourceText>& group, const SimilarPair& pair) {
  return group[pair.a].name + " " + group[pair.b].name;
}

// The judgement of the pair of two programs of the group.
const SimilarPair& pairOf(const std::vector<SourceText>& group,
                          const std::vector<SimilarPair>& pairs, const std::string& one,
                          const std::string& other) {
  for (const SimilarPair& pair : pairs)
    if ((group[pair.a].name == one && group[pair.b].name == other) ||
        (group[pair.a].name == other && group[pair.b].name == one))
      return pair;
  throw std::runtime_error("no pair " + one + " " + other);
}

TEST(Similar, NoPairOfIndependentProgramsReported) {
  const std::vector<SourceText> group = independentGroup();
  ASSERT_GE(group.size(), 25u);
  const std::vector<SimilarPair> pairs = findSimilarPairs(group);
  for (const SimilarPair& pair : pairs) EXPECT_FALSE(pair.reported()) << names(group, pair);
  // Nor when any two of them are judged alone, without a group to learn from.
  for (std::size_t a = 0; a < group.size(); ++a)
    for (std::size_t b = a + 1; b < group.size(); ++b)
      for (const SimilarPair& pair : findSimilarPairs({group[a], group[b]}))
        EXPECT_FALSE(pair.reported()) << group[a].name << " " << group[b].name << " alone";
}

struct Disguised {
  const char* original;
  const char* copy;
  Confidence least;     // None: not found, the note says why
  bool nearest = true;  // nearer its original than any independent pair is
};

class Copies : public testing::TestWithParam<Disguised> {};

// Each copy put into the group beside its original.
TEST_P(Copies, FoundInTheGroup) {
  const Disguised& c = GetParam();
  std::vector<SourceText> group = independentGroup();
  group.push_back(named(readFolder(SIMILAR_FIXTURES), c.copy));
  const std::vector<SimilarPair> pairs = findSimilarPairs(group);
  const SimilarPair& pair = pairOf(group, pairs, named(group, c.original).name, group.back().name);
  EXPECT_GE(pair.confidence, c.least) << c.copy << " " << pair.similarity;
  for (const SimilarPair& other : pairs)
    if (&other != &pair && c.nearest) {
      EXPECT_LT(other.similarity, pair.similarity) << names(group, other);
    }
  // Only the copy is reported.
  for (const SimilarPair& other : pairs)
    if (&other != &pair) {
      EXPECT_FALSE(other.reported()) << names(group, other);
    }
  if (pair.reported()) {
    ASSERT_FALSE(pair.reasons.empty());
    EXPECT_EQ(pair.reasons.front().rfind("общие редкие фрагменты: строки ", 0), 0u)
        << pair.reasons.front();
    for (const MatchingRegion& r : pair.regions) {
      EXPECT_LE(r.firstA, r.lastA);
      EXPECT_LE(r.firstB, r.lastB);
    }
  }
}

// Light: comments, layout, names; medium: besides, for and while, the order
// of declarations, float and double; heavy: besides, the loops put into
// functions of their own; split_e2 (e2 copied): its term a function of several
// statements, expressions split into temporaries, the two sums in the other
// order, counters and a difference never read. s2's copies share no unusual
// name, text or comment with it: they are taken on their code alone, which
// the medium copy shares too little of to accuse (0.81); and what they
// compute, each sum and what is added to it, is what independent programs of
// its variant compute too (a02, a04). Of the heavy copies, e2's is found
// once its term function is put back in place of its calls (0.69) and it
// keeps a printed text; s1's keeps little code (0.31) but two texts; s2's
// keeps nothing rare, and its loops moved into functions of several
// statements, which are not put back (0.45); split_e2 is found once its
// temporaries are put back and its dead code is gone (0.40 to 0.65).
INSTANTIATE_TEST_SUITE_P(Similar, Copies,
                         testing::Values(Disguised{"s1_", "s1_light", Confidence::Copied},
                                         Disguised{"s2_", "s2_light", Confidence::Likely},
                                         Disguised{"e2_", "e2_light", Confidence::Copied},
                                         Disguised{"s1_", "s1_medium", Confidence::Copied, false},
                                         Disguised{"s2_", "s2_medium", Confidence::None},
                                         Disguised{"e2_", "e2_medium", Confidence::Copied},
                                         Disguised{"s1_", "s1_heavy", Confidence::Likely, false},
                                         Disguised{"s2_", "s2_heavy", Confidence::None, false},
                                         Disguised{"e2_", "e2_heavy", Confidence::Likely, false},
                                         Disguised{"e2_", "split_e2", Confidence::Likely}),
                         [](const testing::TestParamInfo<Disguised>& param) {
                           std::string name = param.param.copy;
                           return name;
                         });

// A teacher's skeleton (a comment, the printed header, a helper) that a
// third of the group started from is no evidence; a copy among them is.
TEST(Similar, TemplateOfAThirdOfTheGroupIsNoEvidence) {
  const std::string skeleton =
      "/* Лабораторная работа 3. Ряды. Заготовка преподавателя: допишите main. */\n"
      "#include <stdio.h>\n#include <math.h>\n"
      "static void header(void) {\n"
      "    printf(\"  X  |     SN     |     SE     |     Y\\n\");\n"
      "    printf(\"-----+------------+------------+----------\\n\");\n}\n"
      "static void line(double x, double sn, double se, double y) {\n"
      "    printf(\"%5.2f|%12.6f|%12.6f|%10.6f\\n\", x, sn, se, y);\n}\n";
  std::vector<SourceText> group;
  for (const SourceText& s : readFolder(INDEPENDENT_FIXTURES))
    if (s.name[0] == 'a') group.push_back(s);
  ASSERT_EQ(group.size(), 12u);
  for (std::size_t i = 0; i < 4; ++i) group[i].text = skeleton + group[i].text;
  for (const SimilarPair& pair : findSimilarPairs(group))
    EXPECT_FALSE(pair.reported()) << names(group, pair);
  // One of them copied by another student of the template.
  const std::vector<SourceText> similar = readFolder(SIMILAR_FIXTURES);
  group[1].text = skeleton + named(similar, "s1_").text;
  group[2].text = skeleton + named(similar, "s1_medium").text;
  for (const SimilarPair& pair : findSimilarPairs(group))
    EXPECT_EQ(pair.reported(), pair.a == 1 && pair.b == 2) << names(group, pair);
}

// A template only two students used is rare to the group: given as the
// teacher's, it counts for nothing, and a copy is still found.
TEST(Similar, TemplateGivenCountsForNothing) {
  const std::string skeleton =
      "/* Заготовка: вычисление суммы ряда двумя способами, вывод таблицы. */\n"
      "#include <stdio.h>\n#include <math.h>\n"
      "double partialSum(double x, int count);\n"
      "double preciseSum(double x, double precision);\n"
      "void printHeader(void) { printf(\"   X      SN      SE      Y\\n\"); }\n"
      "void printRow(double x, double sn, double se, double y) {\n"
      "  printf(\"%6.3f %9.5f %9.5f %9.5f\\n\", x, sn, se, y);\n}\n"
      "int main(void) {\n  double a = -0.7, b = 0.9, eps = 0.01;\n  int n = 35, i;\n"
      "  printHeader();\n  for (i = 0; i <= 10; i++) {\n"
      "    double x = a + i * (b - a) / 10;\n"
      "    printRow(x, partialSum(x, n), preciseSum(x, eps), 1 / (1 + x * x));\n  }\n"
      "  return 0;\n}\n";
  const std::string own[] = {
      "double partialSum(double x, int count) {\n  double s = 0, t = 1;\n"
      "  for (int k = 0; k < count; k++) { s += t; t *= -x * x; }\n  return s;\n}\n"
      "double preciseSum(double x, double precision) {\n  double s = 0, t = 1;\n"
      "  while (fabs(t) >= precision) { s += t; t = -t * x * x; }\n  return s;\n}\n",
      "double partialSum(double x, int count) {\n  double total = 0;\n  int k = 0;\n"
      "  while (k < count) {\n    total += pow(-1, k) * pow(x, 2 * k);\n    ++k;\n  }\n"
      "  return total;\n}\n"
      "double preciseSum(double x, double precision) {\n  double total = 0, u;\n  int k = 0;\n"
      "  do {\n    u = pow(-1, k) * pow(x, 2 * k);\n    total += u;\n    k++;\n"
      "  } while (fabs(u) >= precision);\n  return total;\n}\n"};
  std::vector<SourceText> group = independentGroup();
  group.push_back({"first", skeleton + own[0]});
  group.push_back({"second", skeleton + own[1]});
  const std::size_t first = group.size() - 2;
  const std::vector<SimilarPair> plain = findSimilarPairs(group);
  const SimilarPair& without = pairOf(group, plain, "first", "second");
  EXPECT_TRUE(without.reported()) << "the fixture should show the template's weight";
  SimilarityOptions options;
  options.templates = {skeleton};
  for (const SimilarPair& pair : findSimilarPairs(group, options))
    EXPECT_FALSE(pair.reported()) << names(group, pair);
  // The second student's copied by a third, renamed and laid out anew.
  std::string copy = own[1];
  for (auto [from, to] : {std::pair{"total", "acc"}, {"k++", "k += 1"}, {"  ", "\t"}})
    for (std::size_t at = 0; (at = copy.find(from, at)) != std::string::npos;
         at += std::string_view(to).size())
      copy.replace(at, std::string_view(from).size(), to);
  group.push_back({"third", skeleton + copy});
  for (const SimilarPair& pair : findSimilarPairs(group, options))
    EXPECT_EQ(pair.reported(), pair.a == first + 1 && pair.b == first + 2) << names(group, pair);
}

TEST(Similar, ClusterOfThreeAllReported) {
  std::vector<SourceText> group = independentGroup();
  const std::vector<SourceText> similar = readFolder(SIMILAR_FIXTURES);
  group.push_back(named(similar, "e2_light"));
  group.push_back(named(similar, "e2_medium"));
  int reported = 0;
  const std::vector<SimilarPair> pairs = findSimilarPairs(group);
  for (const SimilarPair& pair : pairs) {
    if (!pair.reported()) continue;
    ++reported;
    EXPECT_EQ(group[pair.a].name.substr(0, 3) + group[pair.b].name.substr(0, 3), "e2_e2_");
  }
  EXPECT_EQ(reported, 3);
  const std::size_t e2 = &named(group, "e2_") - group.data();
  const std::vector<std::vector<std::size_t>> one = {{e2, group.size() - 2, group.size() - 1}};
  EXPECT_EQ(findClusters(pairs, group.size()), one);
  // A pair alone is no cluster.
  std::vector<SimilarPair> two;
  for (const SimilarPair& pair : pairs)
    if (pair.reported() && pair.a == e2) two.push_back(pair);
  two.pop_back();
  EXPECT_TRUE(findClusters(two, group.size()).empty());
}

// However many threads judge the pairs, the same pairs come out in the same
// order: the most similar unreported one too.
TEST(Similar, SameResultOnAnyNumberOfThreads) {
  std::vector<SourceText> group = independentGroup();
  const std::vector<SourceText> similar = readFolder(SIMILAR_FIXTURES);
  for (const char* copy : {"e2_light", "e2_medium", "s1_heavy", "s2_medium"})
    group.push_back(named(similar, copy));
  const auto judged = [&](unsigned threads) {
    SimilarityOptions options;
    options.threads = threads;
    std::vector<std::tuple<std::size_t, std::size_t, double, Confidence>> out;
    for (const SimilarPair& p : findSimilarPairs(group, options))
      out.emplace_back(p.a, p.b, p.similarity, p.confidence);
    return out;
  };
  const auto one = judged(1);
  ASSERT_GE(one.size(), 4u);
  EXPECT_EQ(judged(3), one);
  EXPECT_EQ(judged(8), one);
  // Without a pair worth keeping, the most similar one still comes out.
  const std::vector<SourceText> two = {named(group, "a01_"), named(group, "b01_")};
  EXPECT_EQ(findSimilarPairs(two).size(), 1u);
}

TEST(Similar, FilesOfTheSameBytesAreCopiedWhateverTheGroupHolds) {
  // A group whose programs all come from one: what they share is no skeleton
  // of the exercise when three students handed in one file.
  std::vector<SourceText> group;
  for (const SourceText& source : readFolder(SIMILAR_FIXTURES))
    if (source.name.rfind("s1", 0) == 0) group.push_back(source);
  ASSERT_GE(group.size(), 4u);
  const SourceText original = group.front();
  group.push_back({"again1", original.text});
  group.push_back({"again2", original.text});
  int same = 0;
  for (const SimilarPair& pair : findSimilarPairs(group)) {
    if (group[pair.a].text != group[pair.b].text) continue;
    ++same;
    EXPECT_EQ(pair.confidence, Confidence::Copied) << names(group, pair);
    EXPECT_EQ(pair.similarity, 1);
  }
  EXPECT_EQ(same, 3);
}

// A program that is one #include of another student's file is that file:
// copied, and says so; an include of a file outside the group is listed,
// the standard headers are not.
TEST(Similar, IncludeOfAnotherStudentsFile) {
  const std::vector<SourceText> similar = readFolder(SIMILAR_FIXTURES);
  std::vector<SourceText> group = independentGroup();
  group.push_back(
      {"Сидоров", "#include \"../petrov/s2_double_cout_recurrence.cpp\"\n", "sidorov/main.cpp"});
  group.push_back({"Козлов",
                   "#include <stdio.h>\n#include \"math.h\"\n  #  include \"helper.c\"\n"
                   "int main(void) { return run(); }\n",
                   "kozlov/main.c"});
  const std::size_t sidorov = group.size() - 2;
  const std::vector<IncludedFile> includes = findIncludes(group);
  ASSERT_EQ(includes.size(), 2u);
  EXPECT_EQ(includes[0].program, sidorov);
  EXPECT_EQ(includes[0].of, std::optional<std::size_t>(&named(group, "s2_") - group.data()));
  EXPECT_EQ(includes[1].program, sidorov + 1);
  EXPECT_EQ(includes[1].file, "helper.c");
  EXPECT_FALSE(includes[1].of.has_value());
  const std::vector<SimilarPair> pairs = findSimilarPairs(group);
  const SimilarPair& pair = pairOf(group, pairs, "Сидоров", named(group, "s2_").name);
  EXPECT_EQ(pair.confidence, Confidence::Copied);
  ASSERT_FALSE(pair.reasons.empty());
  EXPECT_NE(pair.reasons.front().find("#include \"../petrov/s2_double_cout_recurrence.cpp\""),
            std::string::npos)
      << pair.reasons.front();
}

TEST(Similar, TinyAndEmptyProgramsAreNoEvidence) {
  const std::vector<SimilarPair> pairs = findSimilarPairs({{"a", "int main() { return 0; }"},
                                                           {"b", "int main() { return 0; }"},
                                                           {"c", ""},
                                                           {"d", "}}}((( /* unterminated"}});
  ASSERT_LE(pairs.size(), 6u);
  for (const SimilarPair& pair : pairs) EXPECT_FALSE(pair.reported());
}

}  // namespace
