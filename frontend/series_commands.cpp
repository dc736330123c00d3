// The command-line mode's look inside a series: `terms`, `plot` and the CSV of
// `table`. Reads the arguments, asks once what standard output can show, and
// writes what the views in series_views.h return.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "evaluation.h"
#include "frontend_internal.h"
#include "series_views.h"

namespace {

// On a terminal a long list of terms shows its head and its tail.
constexpr int kTermsHead = 20;
constexpr int kTermsTail = 10;
// Lines around the terms: heading, parameters, column names, summary.
constexpr int kTermsFrame = 9;
// Points of the SVG's curves across [a, b].
constexpr int kSvgSamples = 600;

void write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Reads x: a finite decimal that fits a float, and nothing after it.
bool parseArgument(const std::string& text, float* x) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return false;
  const float narrowed = static_cast<float>(value);
  if (!std::isfinite(narrowed)) return false;
  *x = narrowed;
  return true;
}

}  // namespace

// terms K X | terms K --row I, with --double and --all anywhere.
int termsCommand(const std::vector<std::string_view>& args) {
  bool inDouble = false, all = false;
  std::string row;
  bool hasRow = false;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--double") {
      inDouble = true;
    } else if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--row") {
      if (i + 1 == args.size()) return usageError("--row needs a row number from 0 to 10");
      row = args[++i];
      hasRow = true;
    } else if (args[i].size() > 2 && args[i].substr(0, 2) == "--") {
      return usageError("unknown option for terms: '" + std::string(args[i]) + "'");
    } else {
      operands.emplace_back(args[i]);
    }
  }
  if (operands.empty()) return usageError("terms needs an entry number from 0 to 55");
  int k = 0;
  if (!parseEntry(operands[0], &k))
    return usageError("no entry '" + operands[0] + "': entries are numbered 0 to 55");
  if (operands.size() > 2 || (operands.size() == 2) == hasRow)
    return usageError("terms needs either a value of x or --row I, not both");

  float x = 0;
  if (hasRow) {
    variantTable[k](Init, 0, 0);
    const std::vector<float> xs = tableArguments(SeriesParams);
    const std::string last = std::to_string(xs.size() - 1);
    int index = -1;
    if (row.size() <= 2 && row.find_first_not_of("0123456789") == std::string::npos && !row.empty())
      index = std::atoi(row.c_str());
    if (index < 0 || index >= static_cast<int>(xs.size()))
      return usageError("no row '" + row + "': the table's rows are numbered 0 to " + last);
    x = xs[index];
  } else if (!parseArgument(operands[1], &x)) {
    return usageError("x must be a finite number within float's range, not '" + operands[1] + "'");
  }

  const TermsReport report = computeTerms(k, x, inDouble);
  // A list the terminal cannot hold shows its head and tail there.
  const StandardOutput output = describeStandardOutput();
  const bool shorten =
      !all && output.terminal && static_cast<int>(report.lines.size()) + kTermsFrame > output.rows;
  write(formatTerms(report, shorten ? kTermsHead : 0, shorten ? kTermsTail : 0));
  return 0;
}

// plot K [--error] [--svg FILE]
int plotCommand(const std::vector<std::string_view>& args) {
  PlotKind kind = PlotKind::Values;
  std::string svgFile;
  bool svg = false;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--error") {
      kind = PlotKind::Errors;
    } else if (args[i] == "--svg") {
      if (i + 1 == args.size()) return usageError("--svg needs a file name");
      svgFile = args[++i];
      svg = true;
    } else if (args[i].size() > 2 && args[i].substr(0, 2) == "--") {
      return usageError("unknown option for plot: '" + std::string(args[i]) + "'");
    } else {
      operands.emplace_back(args[i]);
    }
  }
  if (operands.size() != 1) return usageError("plot needs one entry number from 0 to 55");
  int k = 0;
  if (!parseEntry(operands[0], &k))
    return usageError("no entry '" + operands[0] + "': entries are numbered 0 to 55");

  if (svg) {
    const std::string picture = plotSvg(computePlotData(k, kSvgSamples), kind);
    if (svgFile == "-") {
      write(picture);
      return 0;
    }
    std::FILE* file = std::fopen(svgFile.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(picture.data(), 1, picture.size(), file) == picture.size();
    const int error = errno;
    if ((file != nullptr && std::fclose(file) != 0) || !written) {
      std::fprintf(stderr, "serieslab: cannot write '%s': %s\n", svgFile.c_str(),
                   std::strerror(file == nullptr || !written ? error : errno));
      return 2;
    }
    return 0;
  }

  const StandardOutput output = describeStandardOutput();
  // One line is left for the shell's prompt under the picture.
  const TextCanvas canvas{output.columns, output.rows - 1, output.colour, output.utf8};
  write(plotText(computePlotData(k, plotSamples(canvas)), kind, canvas));
  return 0;
}

void printCsv(const std::vector<int>& entries) {
  write(csvHeader());
  for (int k : entries) write(csvRows(computeValueTable(k)));
}
