// The page's way into the program's core: the catalogue, the formula search,
// an entry's value table printed with the program's digits, the terms of one
// row and the entry's curves, and the check of a student's output. Thin on purpose: every number
// and every match is the core's own; this file only turns the answers into JavaScript values.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <string>

#include "catalogue.h"
#include "check.h"
#include "evaluation.h"
#include "views.h"

using emscripten::val;

namespace {

// A data row's number as the table prints it ("%9f" without its padding).
std::string fixed(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

val catalogueList() {
  val list = val::array();
  for (int k = 0; k < kVariantCount; ++k) {
    val entry = val::object();
    entry.set("entry", k);
    entry.set("formula", std::string(catalogueEntry(k).text));
    list.call<void>("push", entry);
  }
  return list;
}

// The entries whose formula holds the word, in catalogue order.
val search(const std::string& word) {
  val found = val::array();
  for (const int k : matchingEntries(word.c_str())) found.call<void>("push", k);
  return found;
}

// Entry k's table: {entry, formula, params {a, b, E, N, N0}, rows [{x, sn, se, y, terms}]},
// every number as the program prints it. Null for a k outside the catalogue.
val table(int k) {
  if (k < 0 || k >= kVariantCount) return val::null();
  const ValueTable t = entryValueTable(k);
  val params = val::object();
  for (const ParameterText& parameter : parameterTexts(t.params))
    params.set(parameter.name, parameter.value);
  val rows = val::array();
  for (const ValueRow& r : t.rows) {
    val row = val::object();
    row.set("x", fixed(r.x));
    row.set("sn", fixed(r.sn));
    row.set("se", fixed(r.se));
    row.set("y", fixed(r.y));
    row.set("terms", r.seTerms);
    rows.call<void>("push", row);
  }
  val result = val::object();
  result.set("entry", k);
  result.set("formula", std::string(t.text));
  result.set("params", params);
  result.set("rows", rows);
  return result;
}

// On the page a long list of terms shows its head and its tail, as on a
// terminal.
constexpr int kTermsHead = 40;
constexpr int kTermsTail = 20;

// Every term of entry k at the x of its table's row (0 to 10), as `serieslab
// terms K --row ROW` prints them; in double with inDouble; every line with
// all, else the head and tail of a long list. Empty for no such entry or row.
std::string terms(int k, int row, bool inDouble, bool all) {
  if (k < 0 || k >= kVariantCount) return "";
  const std::vector<float> xs = entryArguments(k);
  if (row < 0 || row >= static_cast<int>(xs.size())) return "";
  const TermsReport report = computeTerms(k, xs[static_cast<std::size_t>(row)], inDouble);
  return formatTerms(report, all ? 0 : kTermsHead, all ? 0 : kTermsTail);
}

// Entry k's curves as SVG, as `serieslab plot K [--error] --svg -` writes them:
// Y, SN and SE, or with errors their distances from Y; `width` wide (the
// report's picture at kSvgWidth, a phone's narrower). Empty for no such entry.
std::string plot(int k, bool errors, double width) {
  if (k < 0 || k >= kVariantCount) return "";
  return plotSvg(computePlotData(k, kSvgSamples), errors ? PlotKind::Errors : PlotKind::Values,
                 width);
}

// The check's JSON report of the bytes against entry k's table; for input
// that cannot be checked, {"entry": k, "status": 2, "error": "..."}.
std::string check(int k, const std::string& bytes) {
  if (k < 0 || k >= kVariantCount)
    return formatCheckErrorJson(k, "такой функции нет: номера от 0 до 55");
  InputProblem problem = InputProblem::None;
  const CheckReport report = checkStudentOutput(k, bytes, &problem);
  if (problem != InputProblem::None)
    return formatCheckErrorJson(k, inputProblemMessage(problem, report.noRowsReason));
  return formatCheckJson(report);
}

}  // namespace

EMSCRIPTEN_BINDINGS(serieslab) {
  emscripten::function("catalogue", &catalogueList);
  emscripten::function("search", &search);
  emscripten::function("table", &table);
  emscripten::function("terms", &terms);
  emscripten::function("plot", &plot);
  emscripten::function("check", &check);
}
