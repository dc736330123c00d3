// similar FILE... [--json] [--threshold P]: which of the students' programs
// are near copies of each other, every pair judged.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_internal.h"
#include "similar.h"
#include "text.h"

namespace {

// A similarity as the report prints it: two decimals (three in JSON).
double rounded(double value, double scale) {
  return std::round(value * scale) / scale;
}

std::string lineRange(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

std::string similarText(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs, double threshold) {
  std::string text;
  std::size_t copied = 0;
  char number[32];
  for (const SimilarPair& pair : pairs) {
    if (!pair.copied) break;
    ++copied;
    std::snprintf(number, sizeof number, "%.2f", rounded(pair.similarity, 100));
    text += std::string(number) + "  " + printableText(sources[pair.a].name) + "  и  " +
            printableText(sources[pair.b].name) + "\n";
    for (const MatchingRegion& region : pair.regions)
      text += "      строки " + lineRange(region.firstA, region.lastA) + "  ~  строки " +
              lineRange(region.firstB, region.lastB) + "\n";
  }
  std::snprintf(number, sizeof number, "%.2f", threshold);
  const std::string judged = "Проверено пар: " + std::to_string(pairs.size()) + ".";
  if (copied == 0) {
    text += judged + " Похожих пар (сходство от " + number + ") нет.";
    if (!pairs.empty() && pairs.front().similarity > 0) {
      char highest[32];
      std::snprintf(highest, sizeof highest, "%.2f", rounded(pairs.front().similarity, 100));
      text += " Наибольшее сходство " + std::string(highest) + ": " +
              printableText(sources[pairs.front().a].name) + " и " +
              printableText(sources[pairs.front().b].name) + ".";
    }
    return text + "\n";
  }
  return text + judged + " Похоже на списанное (сходство от " + number +
         "): " + std::to_string(copied) + ".\n";
}

std::string similarJson(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SimilarPair& pair : pairs)
    list.push_back(similarPairJson(sources[pair.a].name, sources[pair.b].name, pair));
  const nlohmann::ordered_json json = {{"pairs", std::move(list)}};
  return jsonText(json);
}

}  // namespace

namespace {

bool parseThreshold(std::string_view word, double* threshold) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !(value >= 0 && value <= 1))
    return false;
  *threshold = value;
  return true;
}

}  // namespace

int similarCommand(const Arguments& args) {
  if (args.operands.size() < 2) return usageError("similar ждёт хотя бы два файла");
  SimilarityOptions options;
  if (const std::string_view* threshold = args.value("--threshold");
      threshold != nullptr && !parseThreshold(*threshold, &options.threshold))
    return usageError("--threshold ждёт число от 0 до 1, а не " + shown(*threshold));
  std::vector<SourceText> sources;
  for (std::string_view operand : args.operands) {
    SourceText source{std::string(operand), {}};
    std::string error;
    if (!readProgramSource(source.name, &source.text, &error)) {
      writeText(stderr, "serieslab: " + error + "\n");
      return 2;
    }
    sources.push_back(std::move(source));
  }
  const std::vector<SimilarPair> pairs = findSimilarPairs(sources, options);
  writeText(stdout, args.has("--json") ? similarJson(sources, pairs)
                                       : similarText(sources, pairs, options.threshold));
  return !pairs.empty() && pairs.front().copied ? 1 : 0;
}
