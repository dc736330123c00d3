// The value table: the stepping of x, the two sums and the exact value, each
// rounded to single precision where the exercise rounds them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "evaluation.h"

namespace {

constexpr long double kTenth = 0.1L;
constexpr double kStepSlack = 0.00001;  // lets the last row land on b despite rounding

}  // namespace

SumRule tableSnRule(const SeriesParamsRecord& p) {
  return {TermPrecision::Extended, SumPrecision::Float, SumStop::Count, p.N0, p.N - p.N0, 0,
          kSeriesTermCap};
}

SumRule tableSeRule(const SeriesParamsRecord& p, int cap) {
  return {TermPrecision::Float,
          SumPrecision::Float,
          SumStop::BelowE,
          p.N0,
          0,
          static_cast<double>(p.E),
          cap};
}

SumRule doubleSnRule(const SeriesParamsRecord& p) {
  SumRule rule = tableSnRule(p);
  rule.term = TermPrecision::Double;
  rule.sum = SumPrecision::Double;
  return rule;
}

SumRule doubleSeRule(const SeriesParamsRecord& p, int cap) {
  SumRule rule = tableSeRule(p, cap);
  rule.term = TermPrecision::Double;
  rule.sum = SumPrecision::Double;
  rule.e = typedValue(p.E);
  return rule;
}

ValueRow computeValueRow(VariantFn entry, const SeriesParamsRecord& p, float x) {
  // SN and SE start at the same term: SN keeps each term it computes, and SE
  // takes those it needs, which nearly halves the table's cost. The space is
  // left uninitialised (SE reads only what SN wrote): a vector would clear or
  // check it first, term by term.
  const int first = p.N0;
  const auto count = static_cast<std::size_t>(std::max(p.N - first, 0));
  const std::unique_ptr<long double[]> terms(new long double[count]);
  // The lambdas hold copies of where the terms are and how many, which no
  // call of entry can change: nothing is read again after every term.
  long double* const known = terms.get();
  const auto snTerm = [known, first, entry, x](int n) {
    return known[n - first] = entry(Term, x, n);
  };
  const SeriesSum sn = sumSeries(snTerm, tableSnRule(p));
  const auto kept = static_cast<std::size_t>(sn.terms);
  const auto seTerm = [known, kept, first, entry, x](int n) {
    const auto at = static_cast<std::size_t>(n - first);
    return at < kept ? known[at] : entry(Term, x, n);
  };
  const SeriesSum se = sumSeries(seTerm, tableSeRule(p, kSeriesTermCap));
  return {x, static_cast<float>(sn.value), static_cast<float>(se.value),
          static_cast<float>(entry(Exact, x, 0)), se.terms};
}

std::vector<float> tableArguments(const TableParams& p) {
  std::vector<float> xs;
  if (p.rows < 2 || !(p.a < p.b)) return xs;
  // Eleven rows step by (b - a) * 0.1 as the catalogue's tables always have;
  // (b - a) / 10 may round otherwise on a processor set to double precision.
  const long double fraction = p.rows == kCatalogueRows ? kTenth : 1.0L / (p.rows - 1);
  const long double step = (static_cast<long double>(p.b) - p.a) * fraction;
  // The slack lets the last row land on b despite the float steps' rounding;
  // half a step where that is more, so a wide interval keeps its last row,
  // and never more rows than asked for. The catalogue's tables step as ever.
  const long double slack = std::max(static_cast<long double>(kStepSlack), step / 2);
  for (float x = p.a; static_cast<int>(xs.size()) < p.rows && p.b + slack >= x;
       x = static_cast<float>(x + step)) {
    xs.push_back(x);
  }
  return xs;
}

TableParams entryParams(int k) {
  const EntryDefinition& definition = catalogueEntry(k);
  TableParams p;
  static_cast<SeriesParamsRecord&>(p) = {definition.a, definition.b, definition.E, definition.N,
                                         definition.N0};
  return p;
}

bool sameParams(const TableParams& p, const TableParams& q) {
  return p.a == q.a && p.b == q.b && p.E == q.E && p.N == q.N && p.N0 == q.N0 && p.rows == q.rows;
}

std::vector<float> entryArguments(int k) {
  return tableArguments(entryParams(k));
}

ValueTable valueTable(int k, const TableParams& p) {
  ValueTable table{k, p, {}, {}};
  std::strncpy(table.text, catalogueEntry(k).text, sizeof table.text - 1);
  const VariantFn entry = variantTable[k];  // Term and Exact touch no global
  for (const float x : tableArguments(table.params))
    table.rows.push_back(computeValueRow(entry, table.params, x));
  return table;
}

ValueTable entryValueTable(int k) {
  return valueTable(k, entryParams(k));
}

ValueTable computeValueTable(int k) {
  variantTable[k](Init, 0, 0);
  return entryValueTable(k);
}

std::string valueRowText(double x, double sn, double se, double y) {
  // Ordinary rows take 52 characters; a row of a diverging series, with sums
  // past 1e30, is cut at 159.
  char text[160];
  std::snprintf(text, sizeof text, kValueRowFormat, x, sn, se, y);
  return text;
}

std::vector<ParameterText> parameterTexts(const TableParams& p) {
  std::vector<ParameterText> texts{{"a", adaptiveText(p.a, 5)},
                                   {"b", adaptiveText(p.b, 5)},
                                   {"E", adaptiveText(p.E, 9)},
                                   {"N", std::to_string(p.N)},
                                   {"N0", std::to_string(p.N0)}};
  if (p.rows != kCatalogueRows) texts.push_back({"строк", std::to_string(p.rows)});
  return texts;
}

std::string formatParameters(const TableParams& p) {
  std::string line;
  for (const ParameterText& parameter : parameterTexts(p))
    line.append(line.empty() ? "" : " ").append(parameter.name).append("=").append(parameter.value);
  return line;
}

int adaptiveDecimals(double v, int cap) {
  float f = static_cast<float>(std::fabs(v));
  if (!std::isfinite(f)) return 0;  // the digits of inf or nan never run out
  int count = 0;
  while (f != 0) {
    ++count;
    f = static_cast<float>(10 * f);
    const float d = std::trunc(f);  // the integer part, also past the range of int
    f = static_cast<float>(f - d);
  }
  return count < cap ? count : cap;
}

std::string adaptiveText(double v, int cap) {
  const int decimals = adaptiveDecimals(v, cap);
  char text[400];  // "%.20f" of the largest double takes 330 characters
  std::snprintf(text, sizeof text, "%.*f", decimals <= 10 ? decimals : 20, v);
  return text;
}
