// The page's way into the program's core: the catalogue, the formula search,
// an entry's value table printed with the program's digits, the terms of one
// row and the entry's curves, and the check of a student's output. Thin on purpose: every number
// and every match is the core's own; this file only turns the answers into JavaScript values.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue.h"
#include "check.h"
#include "course.h"
#include "evaluation.h"
#include "variant_search.h"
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

// The parameters the page's address gives after "?": "a=0.1&b=2*pi&n=20&e=1e-4"
// (a, b, rows, n, n0, e, values decoded and as the command line takes them),
// entry k's own for the rest; false with *error, in the command line's words.
bool pageParams(int k, const std::string& query, TableParams* params, std::string* error) {
  ParameterChanges changes;
  std::size_t at = 0;
  while (at < query.size()) {
    std::size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    at = end + 1;
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    std::string name = pair.substr(0, equals);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
    bool known = false;
    for (const Parameter parameter : kParameters) {
      std::string own = parameterName(parameter);
      for (char& c : own) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (own != name) continue;
      known = true;
      if (!setParameter(parameter, value, &changes, error)) return false;
    }
    if (!known) {
      *error = "в адресе неизвестный параметр «" + name + "»: есть a, b, rows, n, n0, e";
      return false;
    }
  }
  *params = changedParams(k, changes);
  ValueTable table;
  if (courseTable(k, *params, &table, error)) return true;
  *error = "таблицы с такими параметрами нет: " + *error;
  return false;
}

// Entry k's table: {entry, formula, params {a, b, E, N, N0, строк?}, course (the
// catalogue's values of what the parameters change, "" for none), rows [{x,
// sn, se, y, terms}]}, every number as the program prints it, at the
// parameters of `query`; {error} where they make no table. Null for a k
// outside the catalogue.
val tableWith(int k, const std::string& query) {
  if (k < 0 || k >= kVariantCount) return val::null();
  TableParams p;
  std::string error;
  if (!pageParams(k, query, &p, &error)) {
    val refused = val::object();
    refused.set("error", error);
    return refused;
  }
  const ValueTable t = valueTable(k, p);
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
  result.set("course", catalogueValuesOfChanged(k, p));
  result.set("rows", rows);
  return result;
}

val table(int k) {
  return tableWith(k, "");
}

// On the page a long list of terms shows its head and its tail, as on a
// terminal.
constexpr int kTermsHead = 40;
constexpr int kTermsTail = 20;

// Every term of entry k at the x of its table's row (0 to 10), as `serieslab
// terms K --row ROW` prints them; in double with inDouble; every line with
// all, else the head and tail of a long list. Empty for no such entry or row.
std::string termsWith(int k, int row, bool inDouble, bool all, const std::string& query) {
  TableParams p;
  std::string error;
  if (k < 0 || k >= kVariantCount || !pageParams(k, query, &p, &error)) return "";
  const std::vector<float> xs = tableArguments(p);
  if (row < 0 || row >= static_cast<int>(xs.size())) return "";
  const TermsReport report = computeTerms(k, p, xs[static_cast<std::size_t>(row)], inDouble);
  return formatTerms(report, all ? 0 : kTermsHead, all ? 0 : kTermsTail);
}

std::string terms(int k, int row, bool inDouble, bool all) {
  return termsWith(k, row, inDouble, all, "");
}

// Entry k's curves as SVG, as `serieslab plot K [--error] --svg -` writes them:
// Y, SN and SE, or with errors their distances from Y, at the parameters of
// `query` (the address's); `width` wide (the report's picture at kSvgWidth, a
// phone's narrower). Empty for no such entry.
std::string plotWith(int k, bool errors, const std::string& query, double width) {
  TableParams p;
  std::string error;
  if (k < 0 || k >= kVariantCount || !pageParams(k, query, &p, &error)) return "";
  return plotSvg(computePlotData(valueTable(k, p), kSvgSamples),
                 errors ? PlotKind::Errors : PlotKind::Values, width);
}

std::string plot(int k, bool errors, double width) {
  return plotWith(k, errors, "", width);
}

// The check's JSON report of the bytes against entry k's table; for input
// that cannot be checked, {"entry": k, "status": 2, "error": "..."}.
std::string checkWith(int k, const std::string& bytes, const std::string& query) {
  if (k < 0 || k >= kVariantCount)
    return formatCheckErrorJson(k, "такой функции нет: номера от 0 до 55");
  TableParams p;
  std::string error;
  if (!pageParams(k, query, &p, &error)) return formatCheckErrorJson(k, error);
  InputProblem problem = InputProblem::None;
  const CheckReport report = checkStudentOutput(k, p, bytes, &problem);
  if (problem != InputProblem::None)
    return formatCheckErrorJson(k, inputProblemMessage(problem, report.noRowsReason));
  return formatCheckJson(report);
}

std::string check(int k, const std::string& bytes) {
  return checkWith(k, bytes, "");
}

// A course file served beside the page, as {variants: [{variant, entry,
// query}]}, each query the address's parameters of the variant's table; or
// {error} naming the line and the field.
std::string courseVariants(const std::string& bytes) {
  using Json = nlohmann::ordered_json;
  Course course;
  std::string error;
  if (!parseCourse(bytes, &course, &error)) {
    // The site's own course file has its header alone: no course.
    std::size_t filled = 0;
    bool blank = true;
    for (const char c : bytes + "\n") {
      if (c == '\n' || c == '\r') {
        filled += blank ? 0 : 1;
        blank = true;
      } else if (c != ' ' && c != '\t') {
        blank = false;
      }
    }
    if (filled <= 1) return Json{{"variants", Json::array()}}.dump();
    return Json{{"error", error}}.dump();
  }
  Json variants = Json::array();
  for (const CourseVariant& v : course.variants) {
    const TableParams p = variantParams(course, v);
    const TableParams own = entryParams(v.entry);
    std::string query;
    const auto add = [&query](const char* name, const std::string& value) {
      query += (query.empty() ? "" : "&") + std::string(name) + "=" + value;
    };
    if (p.a != own.a) add("a", shortestDecimalText(p.a));
    if (p.b != own.b) add("b", shortestDecimalText(p.b));
    if (p.rows != own.rows) add("rows", std::to_string(p.rows));
    if (p.N != own.N) add("n", std::to_string(p.N));
    if (p.N0 != own.N0) add("n0", std::to_string(p.N0));
    if (p.E != own.E) add("e", shortestDecimalText(p.E));
    variants.push_back({{"variant", v.variant}, {"entry", v.entry}, {"query", query}});
  }
  return Json{{"variants", std::move(variants)}}.dump();
}

}  // namespace

EMSCRIPTEN_BINDINGS(serieslab) {
  emscripten::function("catalogue", &catalogueList);
  emscripten::function("search", &search);
  emscripten::function("table", &table);
  emscripten::function("terms", &terms);
  emscripten::function("plot", &plot);
  emscripten::function("check", &check);
  emscripten::function("tableWith", &tableWith);
  emscripten::function("termsWith", &termsWith);
  emscripten::function("plotWith", &plotWith);
  emscripten::function("checkWith", &checkWith);
  emscripten::function("courseVariants", &courseVariants);
}
