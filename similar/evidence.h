// The choices of a program that independent solutions of the exercise seldom
// share: its own names, the texts it prints, its comments, its longer lines
// as laid out. Two programs that
// share the rare ones share more than the exercise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base.h"
#include "similar.h"

struct Feature {
  enum class Kind { Name, Text, Comment, Line };
  Kind kind = Kind::Name;
  std::uint64_t key = 0;  // of the kind and the text
  std::string text;       // as the reasons show it
  double weight = 1;      // as evidence, before the group's rarity
};

// A program's features, each once, in the order of their keys.
std::vector<Feature> programFeatures(std::string_view source);

// The 64-bit FNV-1a hash of a text.
std::uint64_t textHash(std::string_view text, std::uint64_t seed = Fnv1a::kOffsetBasis);

// The features both programs hold (each list in the order of its keys), by
// their weights summed; the reasons they give added to `reasons`
// (reasons.cpp).
double sharedEvidence(const std::vector<Feature>& a, const std::vector<Feature>& b,
                      const std::function<double(const Feature&)>& weight,
                      std::vector<std::string>* reasons);
// The reason of the longest matching regions: "общие редкие фрагменты: ...".
std::string fragmentsReason(const std::vector<MatchingRegion>& regions);
// Regions in the order of the first program, those that overlap in both
// programs joined.
std::vector<MatchingRegion> mergedRegions(std::vector<MatchingRegion> regions);
