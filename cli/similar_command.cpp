// similar FILE... [--json] [--threshold P] [--template FILE]... [--html FILE]: which of the
// students' programs are near copies of each other, every pair judged.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_internal.h"
#include "group.h"
#include "similar.h"
#include "text.h"

namespace {

// A similarity as the report prints it: two decimals (three in JSON).
double rounded(double value, double scale) {
  // With scale 100, 0.876 becomes 87.6, then 88, then 0.88.
  return std::round(value * scale) / scale;
}

// A region of one line gives "7", a longer one "7–9".
std::string lineRange(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

// Needs the pairs ordered with the reported ones first and the highest similarity at the front:
// the loop stops at the first unreported pair, and the closing line takes its maximum from the
// front.
std::string similarText(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs, double threshold) {
  std::string text;
  // Only includes that match none of the sources are mentioned here; the JSON lists the others
  // too.
  for (const IncludedFile& include : findIncludes(sources))
    if (!include.of.has_value())
      text += printableText(sources[include.program].name) +
              " включает файл вне группы: " + printableText(include.file) + "\n";
  std::size_t copied = 0;
  char number[32];
  for (const SimilarPair& pair : pairs) {
    if (!pair.reported()) break;
    ++copied;
    std::snprintf(number, sizeof number, "%.2f", rounded(pair.similarity, 100));
    text += std::string(number) + "  " + printableText(sources[pair.a].name) + "  и  " +
            printableText(sources[pair.b].name) + "  — " + confidenceText(pair.confidence) + "\n";
    for (const std::string& reason : pair.reasons) text += "      " + printableText(reason) + "\n";
    for (const MatchingRegion& region : pair.regions)
      text += "      строки " + lineRange(region.firstA, region.lastA) + "  ~  строки " +
              lineRange(region.firstB, region.lastB) + "\n";
  }
  for (const std::vector<std::size_t>& cluster : findClusters(pairs, sources.size())) {
    text += "Одна программа у " + std::to_string(cluster.size()) + ":";
    for (std::size_t i = 0; i < cluster.size(); ++i)
      text += (i > 0 ? ", " : " ") + printableText(sources[cluster[i]].name);
    text += "\n";
  }
  // Until here the buffer held one pair's similarity after another; now it holds the threshold,
  // which both endings print.
  std::snprintf(number, sizeof number, "%.2f", threshold);
  const std::size_t n = sources.size();
  // Counted from the number of programs, not from the list of pairs: 4 programs make 4 * 3 / 2 =
  // 6.
  const std::string judged = "Проверено пар: " + std::to_string(n * (n - 1) / 2) + ".";
  if (copied == 0) {
    text += judged + " Похожих пар (сходство от " + number + ") нет.";
    // When nothing reaches the report, the closest pair is still named, unless even its similarity
    // is 0.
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

// Unlike the text, this lists every pair it is given, reported or not, and passes names on without
// printableText.
std::string similarJson(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SimilarPair& pair : pairs)
    list.push_back(similarPairJson(sources[pair.a].name, sources[pair.b].name, pair));
  nlohmann::ordered_json includes = nlohmann::ordered_json::array();
  // The key "of" is present in every item: the name of the included program, or null when the file
  // is none of the sources.
  for (const IncludedFile& include : findIncludes(sources))
    includes.push_back(
        {{"program", sources[include.program].name},
         {"file", include.file},
         {"of", include.of.has_value() ? nlohmann::ordered_json(sources[*include.of].name)
                                       : nlohmann::ordered_json()}});
  nlohmann::ordered_json clusters = nlohmann::ordered_json::array();
  for (const std::vector<std::size_t>& cluster : findClusters(pairs, sources.size())) {
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (std::size_t p : cluster) members.push_back(sources[p].name);
    clusters.push_back(std::move(members));
  }
  // Each inner brace pair starts with a string, so the library builds an object, and the ordered
  // type keeps the keys in the order written here.
  const nlohmann::ordered_json json = {{"pairs", std::move(list)},
                                       {"clusters", std::move(clusters)},
                                       {"includes", std::move(includes)}};
  return jsonText(json);
}

}  // namespace

// Walks all the option values because --template may be repeated, where a single lookup would give
// one. On failure the texts read before the bad file stay in the vector, so the caller must stop.
bool readTemplates(const Arguments& args, std::vector<std::string>* templates) {
  for (const auto& [option, value] : args.values) {
    if (option != "--template") continue;
    std::string text;
    std::string error;
    if (!readProgramSource(std::string(value), &text, &error)) {
      writeText(stderr, "serieslab: --template: " + error + "\n");
      return false;
    }
    templates->push_back(std::move(text));
  }
  return true;
}

namespace {

// The whole word has to be a number: "0.7x" is refused because reading ends at the x. The range
// test is negated so that a NaN, which from_chars can read, fails it as well. The target is
// written only on success, which keeps the default threshold otherwise.
bool parseThreshold(std::string_view word, double* threshold) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !(value >= 0 && value <= 1))
    return false;
  *threshold = value;
  return true;
}

}  // namespace

// Returns 0 when no pair is reported, 1 when at least one is, and 2 when a program or template
// cannot be read or the HTML cannot be written. All input is read before any comparing starts.
int similarCommand(const Arguments& args) {
  if (args.operands.size() < 2) return usageError("similar ждёт хотя бы два файла");
  SimilarityOptions options;
  if (const std::string_view* threshold = args.value("--threshold");
      threshold != nullptr && !parseThreshold(*threshold, &options.threshold))
    return usageError("--threshold ждёт число от 0 до 1, а не " + shown(*threshold));
  if (!readTemplates(args, &options.templates)) return 2;
  const std::string_view* html = args.value("--html");
  if (html != nullptr && html->empty()) return usageError("пустое имя файла после --html");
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
  // Compares file identities rather than names, so another spelling of a program's path is caught
  // too. This has to come before writeOutputFile, which would otherwise put the report in place of
  // a student's program. Where no identity can be had for the target, there is nothing to compare.
  FileIdentity target;
  FileIdentity input;
  if (html != nullptr && fileIdentity(std::string(*html), &target))
    for (const SourceText& source : sources)
      if (fileIdentity(source.name, &input) && input == target)
        return usageError("--html " + shown(*html) + ": это одна из программ");
  PairScores scores;
  const std::vector<SimilarPair> pairs = findSimilarPairs(sources, options, &scores);
  // The HTML goes first: if it cannot be written, the command ends with 2 and prints no report on
  // standard output.
  if (html != nullptr &&
      !writeOutputFile(std::string(*html), similarHtml(sources, pairs, &scores, options.threshold)))
    return 2;
  writeText(stdout, args.has("--json") ? similarJson(sources, pairs)
                                       : similarText(sources, pairs, options.threshold));
  // Looking at the front pair is enough, since reported pairs come first.
  return !pairs.empty() && pairs.front().reported() ? 1 : 0;
}
