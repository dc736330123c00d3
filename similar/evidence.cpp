// A program's features: the names it chose beyond those every solution
// uses, the strings it prints and its comments, each as written (a typo
// kept), with the layout inside a comment or around a string's text ignored.
#include "evidence.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "tokens.h"

namespace {

// Names most solutions of the exercise use, lower case and without '_'.
constexpr std::array<std::string_view, 60> kCommonNames = {
    "sum",   "sumn",   "sume",   "snum",      "seps",      "summa",  "eps",   "step",     "term",
    "left",  "right",  "result", "res",       "temp",      "tmp",    "count", "cnt",      "prev",
    "next",  "sign",   "fact",   "factorial", "power",     "value",  "val",   "start",    "end",
    "begin", "last",   "first",  "total",     "precision", "delta",  "row",   "rows",     "col",
    "part",  "item",   "cur",    "curr",      "current",   "main",   "func",  "function", "series",
    "exact", "number", "num",    "len",       "size",      "std",    "cout",  "endl",     "printf",
    "argc",  "argv",   "fabs",   "xmin",      "xmax",      "epsilon"};

// A line shorter than this, as laid out, is too plain to tell anything.
constexpr std::size_t kLongLine = 16;

// Of a longer line, comment or string only the start counts: memory stays
// bounded whatever a file holds.
constexpr std::size_t kLongestText = 400;

std::string squeezed(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool commonName(std::string_view name) {
  if (name.size() < 3) return true;
  std::string folded;
  for (unsigned char c : name)
    if (c != '_') folded += static_cast<char>(std::tolower(c));
  return std::find(kCommonNames.begin(), kCommonNames.end(), folded) != kCommonNames.end();
}

// A shared line laid out alike is weak evidence; so is a name that is a
// plain lower-case word (partial, power), which independent programs share
// more often than a made-up one (sumCount, s_n2).
constexpr double kLineWeight = 0.25;
constexpr double kPlainWordWeight = 0.5;

bool plainWord(std::string_view name) {
  return name.size() <= 8 &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); });
}

// A string worth comparing: more than a line break or a few separators.
bool telling(std::string_view literal) {
  int visible = 0;
  for (unsigned char c : literal) visible += !std::isspace(c) && c != '"' && c != '\'';
  return visible >= 4;
}

}  // namespace

std::uint64_t textHash(std::string_view text, std::uint64_t seed) {
  Fnv1a hash(seed);
  hash.add(text);
  return hash.value();
}

std::vector<Feature> programFeatures(std::string_view source) {
  std::vector<Token> comments;
  const std::vector<Token> tokens = tokenize(source, &comments);
  std::vector<Feature> features;
  const auto add = [&](Feature::Kind kind, std::string text) {
    const std::uint64_t key = textHash(text, textHash(std::string(1, "NTCL"[int(kind)])));
    const double weight = kind == Feature::Kind::Line                      ? kLineWeight
                          : kind == Feature::Kind::Name && plainWord(text) ? kPlainWordWeight
                                                                           : 1;
    features.push_back({kind, key, std::move(text), weight});
  };
  for (const Token& t : tokens) {
    if (t.text == "I" && !commonName(t.name)) add(Feature::Kind::Name, t.name);
    if (t.text == "S" && telling(t.name)) add(Feature::Kind::Text, t.name.substr(0, kLongestText));
  }
  for (const Token& c : comments)
    if (std::string text = squeezed(c.name.substr(0, kLongestText)); text.size() >= 8)
      add(Feature::Kind::Comment, std::move(text));
  // The lines up to the last token read.
  const int lastLine = tokens.empty() ? 0 : tokens.back().line;
  int number = 1;
  for (std::size_t at = 0; at < source.size() && number <= lastLine; ++number) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    if (end - at <= kLongestText)
      if (std::string line = squeezed(source.substr(at, end - at));
          line.size() >= kLongLine && line[0] != '#')
        add(Feature::Kind::Line, std::move(line));
    at = end + 1;
  }
  std::sort(features.begin(), features.end(),
            [](const Feature& x, const Feature& y) { return x.key < y.key; });
  features.erase(std::unique(features.begin(), features.end(),
                             [](const Feature& x, const Feature& y) { return x.key == y.key; }),
                 features.end());
  return features;
}
