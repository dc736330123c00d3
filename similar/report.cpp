// What the teacher reads beside the pairs: the clusters of students who
// share one program, and the page that shows each pair's two programs side
// by side with the matching lines marked, one self-contained HTML file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "similar.h"
#include "text.h"

namespace {

// Finds the index that stands for p's set, an index being such when it is its own parent. The walk
// also shortens the chain, pointing p at its grandparent and moving there: with 0→1→2→3, a call on
// 0 sets parent[0] to 2 and then returns 3. So even a lookup writes to the vector, and p must be
// below its size.
std::size_t root(std::vector<std::size_t>* parent, std::size_t p) {
  while ((*parent)[p] != p) p = (*parent)[p] = (*parent)[(*parent)[p]];
  return p;
}

// Program names, reasons and source lines all enter the page through here. Markup is escaped last,
// on what printableText returns.
std::string escaped(std::string_view text) {
  return markupEscaped(printableText(text));
}

// A line of a program as the page shows it: tabs as four blanks, the
// carriage return of a Windows line ending dropped.
std::string shownLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string out;
  // A tab is four blanks wherever it stands, with no alignment to tab stops. It is widened before
  // escaped() runs, so printableText gets no tabs.
  for (char c : line) c == '\t' ? out += "    " : out += c;
  return escaped(out);
}

// Anything but Copied reads as the weaker wording, None included, so callers pass reported pairs
// only.
const char* confidenceWords(Confidence confidence) {
  return confidence == Confidence::Copied ? "почти наверняка списано" : "похоже";
}

// One program's lines, each in the colour of the first region it lies in.
std::string programColumn(const SourceText& source, const std::vector<MatchingRegion>& regions,
                          bool first) {
  std::string out = "<div class=\"program\"><h3>" + escaped(source.name) + "</h3><pre>";
  std::size_t at = 0;
  for (int line = 1; at < source.text.size() || line == 1; ++line) {
    std::size_t end = source.text.find('\n', at);
    if (end == std::string::npos) end = source.text.size();
    int region = -1;
    // The search stops at the first region holding the line, so where regions overlap the earlier
    // one wins. Both columns number regions by the same vector, which gives the two sides of a
    // match one colour.
    for (std::size_t r = 0; r < regions.size() && region < 0; ++r) {
      const int from = first ? regions[r].firstA : regions[r].firstB;
      const int to = first ? regions[r].lastA : regions[r].lastB;
      // Region bounds are 1-based and inclusive, as line is. Four colours are reused in turn:
      // region 4 looks like region 0.
      if (line >= from && line <= to) region = static_cast<int>(r % 4);
    }
    const std::string number = std::to_string(line);
    out += region < 0 ? "<span>" : "<span class=\"m" + std::to_string(region) + "\">";
    out += std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  " +
           shownLine(std::string_view(source.text).substr(at, end - at)) + "</span>";
    at = end + 1;
    if (end == source.text.size()) break;
  }
  return out + "</pre></div>";
}

// The class names here must match those written below: m0 to m3 follow the remainder by 4 in
// programColumn, and copied and likely come from similarHtml.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1em 2em}"
    "details{border:1px solid #bbb;border-radius:4px;margin:.5em 0;padding:.3em .6em}"
    "summary{cursor:pointer;font-weight:bold}"
    ".copied summary{color:#a00}.likely summary{color:#a60}"
    ".pair{display:grid;grid-template-columns:1fr 1fr;gap:1em}"
    ".program{overflow-x:auto}pre{font-size:13px;line-height:1.35;margin:0}"
    "pre span{display:block;white-space:pre}"
    ".bar{fill:#6a8caf}.threshold{stroke:#c00;stroke-width:2}"
    ".m0{background:#ffe08a}.m1{background:#b9e6ff}.m2{background:#c8f0c0}.m3{background:#f5c6e8}";

// The histogram of the group's pair scores as an inline picture: a bar a
// twentieth of similarity, its height the number of pairs on a logarithmic
// scale (most pairs share nothing, a copy is one pair), the threshold a red
// line.
std::string scoresHistogram(const PairScores& scores, double threshold) {
  constexpr int kBar = 20;
  constexpr int kHeight = 100;
  constexpr int kLeft = 10;
  const std::size_t bins = scores.pairs.size();
  // Needs at least one bin, or the result of max_element could not be read.
  const std::size_t most = *std::max_element(scores.pairs.begin(), scores.pairs.end());
  const int width = kLeft * 2 + kBar * static_cast<int>(bins);
  std::string svg = "<svg width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(kHeight + 40) + "\" role=\"img\">";
  char item[256];
  for (std::size_t bin = 0; bin < bins; ++bin) {
    const std::size_t count = scores.pairs[bin];
    if (count == 0) continue;
    // Empty bins are skipped above, so most is at least 1 and the divisor is not zero. With most
    // 999 and count 9 the height is 100 * ln 10 / ln 1000, about 33. The minimum of 2 keeps a
    // small count visible.
    const int h = std::max(2, static_cast<int>(std::lround(kHeight * std::log1p(double(count)) /
                                                           std::log1p(double(most)))));
    const int x = kLeft + kBar * static_cast<int>(bin);
    // SVG's y grows downwards, so a bar starts at 115 - h to stand on the base at 115, its count 3
    // above it.
    std::snprintf(item, sizeof item,
                  "<rect class=\"bar\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\">"
                  "<title>%.2f–%.2f: %zu</title></rect>"
                  "<text x=\"%d\" y=\"%d\" font-size=\"10\" text-anchor=\"middle\">%zu</text>",
                  x + 1, 15 + kHeight - h, kBar - 2, h, double(bin) / bins, double(bin + 1) / bins,
                  count, x + kBar / 2, 12 + kHeight - h, count);
    svg += item;
  }
  for (double at : {0.0, 0.5, 1.0}) {
    std::snprintf(item, sizeof item,
                  "<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\">%g</text>",
                  kLeft + static_cast<int>(at * kBar * bins), kHeight + 30, at);
    svg += item;
  }
  // Clamping keeps the line on the axis: with 20 bins, 0.5 falls at x = 210 and anything over 1 at
  // 410. The caption still prints the threshold as given.
  const int line =
      kLeft + static_cast<int>(std::lround(std::clamp(threshold, 0.0, 1.0) * kBar * bins));
  std::snprintf(item, sizeof item,
                "<line class=\"threshold\" x1=\"%d\" y1=\"5\" x2=\"%d\" y2=\"%d\"/>", line, line,
                kHeight + 18);
  svg += item;
  std::snprintf(item, sizeof item, "%.2f", threshold);
  return "<figure><figcaption>Сходство пар группы: столбец — число пар (в логарифмической "
         "шкале), красная линия — порог " +
         std::string(item) + "</figcaption>" + svg + "</svg></figure>\n";
}

}  // namespace

// Joins programs through chains of reported pairs: (0,1) and (1,2) make the cluster 0, 1, 2 even
// if 0 and 2 were not reported together. Pairs with an index out of range are ignored.
std::vector<std::vector<std::size_t>> findClusters(const std::vector<SimilarPair>& pairs,
                                                   std::size_t programs) {
  std::vector<std::size_t> parent(programs);
  std::iota(parent.begin(), parent.end(), 0);
  for (const SimilarPair& pair : pairs)
    if (pair.reported() && pair.a < programs && pair.b < programs)
      parent[root(&parent, pair.a)] = root(&parent, pair.b);
  std::vector<std::vector<std::size_t>> members(programs);
  // Going through the programs in ascending order leaves each cluster sorted.
  for (std::size_t p = 0; p < programs; ++p) members[root(&parent, p)].push_back(p);
  std::vector<std::vector<std::size_t>> clusters;
  for (std::vector<std::size_t>& cluster : members)
    if (cluster.size() >= 3) clusters.push_back(std::move(cluster));
  // Clusters were gathered by root, which need not be the smallest member. They share no program,
  // so comparing them as vectors orders them by their first.
  std::sort(clusters.begin(), clusters.end());
  return clusters;
}

// The pairs must index this same sources list, as names and texts are looked up without a range
// check, and reported pairs must come before the others.
std::string similarHtml(const std::vector<SourceText>& sources,
                        const std::vector<SimilarPair>& pairs, const PairScores* scores,
                        double threshold) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
      "<title>Похожие программы</title><style>" +
      std::string(kStyle) + "</style></head><body>\n<h1>Похожие программы</h1>\n";
  const std::size_t n = sources.size();
  std::size_t reported = 0;
  for (const SimilarPair& pair : pairs) reported += pair.reported();
  // With no programs n - 1 wraps, but the product is still 0.
  page += "<p>Программ: " + std::to_string(n) + ", пар: " + std::to_string(n * (n - 1) / 2) +
          ", похожих: " + std::to_string(reported) + ".</p>\n";
  if (scores != nullptr) page += scoresHistogram(*scores, threshold);
  const std::vector<std::vector<std::size_t>> clusters = findClusters(pairs, n);
  if (!clusters.empty()) {
    page += "<h2>Группы из трёх программ и больше</h2>\n<ul>\n";
    for (const std::vector<std::size_t>& cluster : clusters) {
      page += "<li>";
      for (std::size_t i = 0; i < cluster.size(); ++i)
        page += (i > 0 ? ", " : "") + escaped(sources[cluster[i]].name);
      page += "</li>\n";
    }
    page += "</ul>\n";
  }
  if (reported > 0) page += "<h2>Пары, самые уверенные первыми</h2>\n";
  char number[32];
  for (const SimilarPair& pair : pairs) {
    // Relies on the order findSimilarPairs gives. A reported pair after an unreported one would be
    // counted above yet not shown.
    if (!pair.reported()) break;
    std::snprintf(number, sizeof number, "%.2f", pair.similarity);
    const bool copied = pair.confidence == Confidence::Copied;
    page += std::string("<details class=\"") + (copied ? "copied" : "likely") + "\"><summary>" +
            number + " — " + confidenceWords(pair.confidence) + ": " +
            escaped(sources[pair.a].name) + " и " + escaped(sources[pair.b].name) +
            "</summary>\n<ul>";
    for (const std::string& reason : pair.reasons) page += "<li>" + escaped(reason) + "</li>";
    // The flag picks the region's A lines for pair.a and its B lines for pair.b, so the two must
    // change together.
    page += "</ul>\n<div class=\"pair\">" + programColumn(sources[pair.a], pair.regions, true) +
            programColumn(sources[pair.b], pair.regions, false) + "</div></details>\n";
  }
  if (reported == 0) page += "<p>Похожих пар нет.</p>\n";
  return page + "</body></html>\n";
}
