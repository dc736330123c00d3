// Tables at parameters other than the catalogue's: which parameters make a
// table, where a series stops converging, and what a course changed.
#include <cmath>
#include <cstring>
#include <string>

#include "evaluation.h"

namespace {

// All rows of a table at a course's parameters together add no more terms
// than this (the catalogue's largest table takes some 60 000): a fine E over
// many rows ends in a second or two, and is refused past it.
constexpr long long kTableTermBudget = 20'000'000;

std::string shortest(float v) {
  return shortestDecimalText(v);
}

// The parameter line's entries of p, those of q beside them.
template <typename Each>
void eachChanged(const TableParams& p, const TableParams& q, Each each) {
  if (sameParams(p, q)) return;  // every catalogue table: no texts to make
  const std::vector<ParameterText> mine = parameterTexts(p);
  const std::vector<ParameterText> theirs = parameterTexts(q);
  const bool changed[] = {p.a != q.a, p.b != q.b, p.E != q.E, p.N != q.N, p.N0 != q.N0};
  for (std::size_t i = 0; i < std::size(changed); ++i)
    if (changed[i]) each(mine[i], theirs[i]);
  if (p.rows != q.rows)
    each(ParameterText{"строк", std::to_string(p.rows)},
         ParameterText{"строк", std::to_string(q.rows)});
}

std::string joined(int k, const TableParams& p, bool catalogueSide) {
  std::string line;
  eachChanged(p, entryParams(k), [&](const ParameterText& mine, const ParameterText& theirs) {
    const ParameterText& shown = catalogueSide ? theirs : mine;
    line.append(line.empty() ? "" : " ").append(shown.name).append("=").append(shown.value);
  });
  return line;
}

}  // namespace

std::string parameterProblem(const TableParams& p) {
  if (!std::isfinite(p.a) || !std::isfinite(p.b)) return "a и b должны быть конечными числами";
  if (!(p.a < p.b))
    return "a должно быть меньше b, а здесь a = " + shortest(p.a) + ", b = " + shortest(p.b);
  if (p.rows < 2 || p.rows > kMaxTableRows)
    return "строк в таблице может быть от 2 до " + std::to_string(kMaxTableRows) + ", а не " +
           std::to_string(p.rows);
  if (p.N0 < 0) return "N0 не может быть отрицательным: " + std::to_string(p.N0);
  if (p.N <= p.N0)
    return "N должно быть больше N0 (SN суммирует члены N0 .. N − 1), а здесь N = " +
           std::to_string(p.N) + ", N0 = " + std::to_string(p.N0);
  if (p.N - p.N0 > kSeriesTermCap)
    return "в SN больше " + std::to_string(kSeriesTermCap) + " членов: N = " + std::to_string(p.N);
  if (!std::isfinite(p.E) || !(p.E > 0))
    return "E должно быть положительным числом, а не " + shortest(p.E);
  const float step = static_cast<float>((static_cast<double>(p.b) - p.a) / (p.rows - 1));
  if (!(static_cast<float>(p.a + step) > p.a))
    return "шаг (b − a)/(строк − 1) меньше, чем различает float при x = " + shortest(p.a);
  return "";
}

std::string convergenceProblem(const ValueTable& table) {
  for (const ValueRow& row : table.rows) {
    const std::string x = shortest(row.x);
    if (row.seTerms >= kSeriesTermCap || std::isnan(row.se))
      return "при x = " + x + " ряд не сходится или E для него слишком мало: SE не кончается за " +
             std::to_string(kSeriesTermCap) +
             " членов; возьмите отрезок, на котором ряд сходится, или E побольше";
    if (std::isnan(row.y))
      return "при x = " + x + " функция не определена: возьмите другой отрезок";
  }
  return "";
}

bool courseTable(int k, const TableParams& p, ValueTable* table, std::string* problem) {
  if (sameParams(p, entryParams(k))) {
    *table = valueTable(k, p);
    return true;
  }
  *problem = parameterProblem(p);
  if (!problem->empty()) return false;
  // Row by row, so that a series diverging on the interval costs one capped
  // row, not all of them, and the whole table stays within its budget.
  const VariantFn entry = variantTable[k];
  ValueTable computed{k, p, {}, {}};
  std::strncpy(computed.text, catalogueEntry(k).text, sizeof computed.text - 1);
  long long terms = 0;
  for (const float x : tableArguments(p)) {
    computed.rows.push_back(computeValueRow(entry, p, x));
    ValueTable last{k, p, {}, {computed.rows.back()}};
    *problem = convergenceProblem(last);
    if (!problem->empty()) return false;
    terms += computed.rows.back().seTerms + (p.N - p.N0);
    if (terms > kTableTermBudget) {
      *problem = "слишком долгий счёт: в таблице больше " + std::to_string(kTableTermBudget) +
                 " членов; возьмите меньше строк, N поменьше или E побольше";
      return false;
    }
  }
  *table = std::move(computed);
  return true;
}

std::string changedParameters(int k, const TableParams& p) {
  return joined(k, p, false);
}

std::string catalogueValuesOfChanged(int k, const TableParams& p) {
  return joined(k, p, true);
}
