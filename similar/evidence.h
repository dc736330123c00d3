// The choices of a program that independent solutions of the exercise seldom
// share: its own names, the texts it prints, its comments, its longer lines
// as laid out. Two programs that
// share the rare ones share more than the exercise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Feature {
  enum class Kind { Name, Text, Comment, Line };
  Kind kind = Kind::Name;
  std::uint64_t key = 0;  // of the kind and the text
  std::string text;       // as the reasons show it
};

// How much one shared feature of a kind weighs: a line laid out alike is
// weaker evidence than a name, a text or a comment.
constexpr double kFeatureWeights[] = {1, 1, 1, 0.25};

// A program's features, each once, in the order of their keys.
std::vector<Feature> programFeatures(std::string_view source);

// The 64-bit FNV-1a hash of a text.
std::uint64_t textHash(std::string_view text, std::uint64_t seed = 14695981039346656037ull);
