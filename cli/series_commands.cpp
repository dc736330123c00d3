// The command-line mode's look inside a series: `terms`, `plot` and the CSV of
// `table`. Reads the arguments, asks once what standard output can show, and
// writes what the views in views.h return.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli_internal.h"
#include "console.h"
#include "evaluation.h"
#include "text.h"
#include "views.h"

namespace {

// On a terminal a long list of terms shows its head and its tail.
constexpr int kTermsHead = 20;
constexpr int kTermsTail = 10;
// Lines around the terms: heading, parameters, column names, summary.
constexpr int kTermsFrame = 9;

void write(const std::string& text) {
  writeText(stdout, text);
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

// terms K X | terms K --row I, with --double and --all.
int termsCommand(const Arguments& args) {
  const std::vector<std::string_view>& operands = args.operands;
  const std::string_view* row = args.value("--row");
  if (operands.empty()) return usageError("terms ждёт номер варианта от 0 до 55");
  TableChoice choice;
  if (!chooseTable(args, operands[0], &choice)) return 2;
  const int k = choice.entry;
  if (operands.size() > 2 || (operands.size() == 2) == (row != nullptr))
    return usageError("terms ждёт либо значение x, либо --row I, но не оба");

  float x = 0;
  if (row != nullptr) {
    const std::vector<float> xs = tableArguments(choice.params);
    int index = -1;
    if (!row->empty() && row->size() <= 4 &&
        row->find_first_not_of("0123456789") == std::string_view::npos)
      index = std::atoi(std::string(*row).c_str());
    if (index < 0 || index >= static_cast<int>(xs.size()))
      return usageError("строки " + shown(*row) + " нет: строки таблицы пронумерованы от 0 до " +
                        std::to_string(xs.size() - 1));
    x = xs[index];
  } else if (!parseArgument(std::string(operands[1]), &x)) {
    return usageError("x должен быть конечным числом в пределах float, а не " + shown(operands[1]));
  }

  const TermsReport report = computeTerms(k, choice.params, x, args.has("--double"));
  // A list the terminal cannot hold shows its head and tail there.
  const StandardOutput output = describeStandardOutput();
  const bool shorten = !args.has("--all") && output.terminal &&
                       static_cast<int>(report.lines.size()) + kTermsFrame > output.rows;
  write(formatTerms(report, shorten ? kTermsHead : 0, shorten ? kTermsTail : 0));
  return 0;
}

// plot K [--error] [--svg FILE]
int plotCommand(const Arguments& args) {
  const PlotKind kind = args.has("--error") ? PlotKind::Errors : PlotKind::Values;
  if (args.operands.size() != 1) return usageError("plot ждёт один номер варианта от 0 до 55");
  TableChoice choice;
  ValueTable table;
  if (!chooseTable(args, args.operands[0], &choice) || !computeChosenTable(choice, &table))
    return 2;
  const int k = choice.variant >= 0 ? choice.variant : choice.entry;
  const std::string_view* svg = args.value("--svg");
  if (svg != nullptr && svg->empty()) return usageError("пустое имя файла после --svg");

  if (svg != nullptr) {
    const std::string picture = plotSvg(computePlotData(table, kSvgSamples), kind);
    const std::string svgFile(*svg);
    if (svgFile == "-") {
      write(picture);
      return 0;
    }
    return writeOutputFile(svgFile, picture) ? 0 : 2;
  }

  const StandardOutput output = describeStandardOutput();
  // One line is left for the shell's prompt under the picture.
  const TextCanvas canvas{output.columns, output.rows - 1, output.colour, output.utf8,
                          output.fullFont};
  const PlotData data = computePlotData(table, plotSamples(canvas));
  const std::string picture = plotText(data, kind, canvas);
  if (picture.empty()) {
    const TextCanvas smallest = plotSmallestCanvas(data, kind, canvas);
    writeText(stderr, "serieslab: окно " + std::to_string(output.columns) + " × " +
                          std::to_string(output.rows) + " мало для графика (нужно от " +
                          std::to_string(smallest.columns) + " × " +
                          std::to_string(smallest.rows + 1) + "); нарисуйте его в SVG: " +
                          "serieslab plot " + std::to_string(k) + " --svg plot.svg\n");
    return 1;
  }
  write(picture);
  return 0;
}

void printCsv(const ValueTable& table) {
  write(csvHeader());
  write(csvRows(table));
}

void printCsv(const std::vector<int>& entries) {
  write(csvHeader());
  for (int k : entries) write(csvRows(entryValueTable(k)));
}
