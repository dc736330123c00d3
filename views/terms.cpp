// Every term of one x: the value table's two sums taken apart, term by term,
// through the table's own summation, so the last line is the table's row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "views.h"

namespace {

std::string printed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Both sums of one x through the table's own summation: in float as the
// table takes them, or as a program in double does.
void computeSums(VariantFn entry, TermsReport& r, int cap) {
  const TableParams& p = r.params;
  const auto lineOf = [&r, &p](int n) -> TermLine& {
    const std::size_t i = static_cast<std::size_t>(n - p.N0);
    if (r.lines.size() <= i) r.lines.resize(i + 1, TermLine{});
    r.lines[i].n = n;
    return r.lines[i];
  };
  // A term as the program holds it: a float program's SN adds it at extended
  // precision, and the line shows it as a float.
  const auto shown = [&r](long double t) {
    return r.inDouble ? static_cast<double>(t) : static_cast<double>(static_cast<float>(t));
  };
  const auto termAt = [entry, &r](int n) { return entry(Term, r.x, n); };
  SumRule seRule = r.inDouble ? doubleSeRule(p, cap) : tableSeRule(p, cap);
  SumRule snRule = r.inDouble ? doubleSnRule(p) : tableSnRule(p);
  snRule.cap = cap;
  const SeriesSum se = sumSeries(termAt, seRule, [&](int n, long double t, long double s) {
    TermLine& line = lineOf(n);
    line.term = shown(t);
    line.se = static_cast<double>(s);
    line.hasSe = true;
    return true;
  });
  const SeriesSum sn = sumSeries(termAt, snRule, [&](int n, long double t, long double s) {
    TermLine& line = lineOf(n);
    if (!line.hasSe) line.term = shown(t);
    line.sn = static_cast<double>(s);
    line.hasSn = true;
    return true;
  });
  if (se.complete) r.lines[static_cast<std::size_t>(se.terms - 1)].endsSe = true;
  r.sn = static_cast<double>(sn.value);
  r.se = static_cast<double>(se.value);
  r.snTerms = sn.terms;
  r.seTerms = se.terms;
  r.seComplete = se.complete;
  const long double exact = entry(Exact, r.x, 0);
  r.y = r.inDouble ? static_cast<double>(exact) : static_cast<double>(static_cast<float>(exact));
}

}  // namespace

std::string shortestFloat(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return shortestDecimalText(v);
}

TermsReport computeTerms(int k, float x, bool inDouble, int cap) {
  return computeTerms(k, entryParams(k), x, inDouble, cap);
}

TermsReport computeTerms(int k, const TableParams& params, float x, bool inDouble, int cap) {
  const VariantFn entry = variantTable[k];  // Term and Exact touch no global
  TermsReport r{};
  r.entry = k;
  r.params = params;
  r.formula = catalogueEntry(k).text;
  r.x = x;
  r.inDouble = inDouble;
  const std::vector<float> xs = tableArguments(r.params);
  const auto at = std::find(xs.begin(), xs.end(), x);
  r.tableRow = at == xs.end() ? -1 : static_cast<int>(at - xs.begin());
  // The table's last x may overshoot b by a rounding; it is the table's all the same.
  r.insideAb = r.tableRow >= 0 || (r.params.a <= x && x <= r.params.b);
  computeSums(entry, r, cap);
  return r;
}

std::string formatTerms(const TermsReport& r, int keepFirst, int keepLast) {
  const TableParams& p = r.params;
  std::string out = "Члены ряда функции " + r.formula + " (вариант " + std::to_string(r.entry) +
                    ") при x = " + shortestFloat(r.x);
  if (r.tableRow >= 0) out += " (строка " + std::to_string(r.tableRow) + " таблицы)";
  out += r.inDouble ? ", в double\n" : "\n";
  out += formatParameters(p) + "\n";
  if (!r.insideAb)
    out += "Заметьте: x вне отрезка [" + shortestFloat(p.a) + ", " + shortestFloat(p.b) +
           "] таблицы; ряд здесь может и не сходиться.\n";
  out += "\n      n            член                SN                SE\n";

  // The lines shown: all, or the head, the tail and the term that ends SE
  // with the one before it, which a student compares with E.
  const std::size_t count = r.lines.size();
  std::vector<bool> shown(count, true);
  if (keepFirst > 0 && count > static_cast<std::size_t>(keepFirst + keepLast) + 1) {
    const auto ends = std::find_if(r.lines.begin(), r.lines.end(),
                                   [](const TermLine& line) { return line.endsSe; });
    const std::size_t end = static_cast<std::size_t>(ends - r.lines.begin());
    const std::size_t tail = count - static_cast<std::size_t>(keepLast);
    std::size_t head = static_cast<std::size_t>(keepFirst);
    // Inside the gap, the SE lines take the place of head lines: two of them
    // and a second line that says what was left out.
    if (ends != r.lines.end() && end + 1 > head && end < tail + 1) head = head > 4 ? head - 3 : 1;
    for (std::size_t i = head; i < tail; ++i)
      shown[i] = ends != r.lines.end() && (i == end || i + 1 == end);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!shown[i]) {
      std::size_t skipped = 0;
      while (i + skipped < count && !shown[i + skipped]) ++skipped;
      out += "    ... пропущено строк: " + std::to_string(skipped) + " (все покажет --all) ...\n";
      i += skipped - 1;
      continue;
    }
    const TermLine& line = r.lines[i];
    char number[16];
    std::snprintf(number, sizeof number, "%7d", line.n);
    out += number + printed("  %15.8e", line.term);
    out += line.hasSn ? printed("  %16.9f", line.sn) : std::string(18, ' ');
    if (line.hasSe) out += printed("  %16.9f", line.se);
    if (line.endsSe) out += "  <- |член| < E";  // SE adds it and ends
    out.erase(out.find_last_not_of(' ') + 1);
    out += "\n";
  }

  out += "\n";
  if (!r.seComplete && std::isnan(r.se))
    out += "SE стала NaN на члене n = " + std::to_string(p.N0 + r.seTerms - 1) +
           " и числом уже не станет: при этом x ряд расходится.\n";
  else if (!r.seComplete)
    out += "SE не кончилась и за " + std::to_string(r.seTerms) +
           " членов: ни один не стал меньше E, при этом x ряд, видно, расходится.\n";
  out += "SN: членов " + std::to_string(r.snTerms);
  if (r.snTerms > 0)
    out += " (n = " + std::to_string(p.N0) + " ... " + std::to_string(p.N0 + r.snTerms - 1) + ")";
  out += "; SE: членов " + std::to_string(r.seTerms) + " (n = " + std::to_string(p.N0) + " ... " +
         std::to_string(p.N0 + r.seTerms - 1) + ")\n";
  out += valueRowText(r.x, r.sn, r.se, r.y) + "  terms=" + std::to_string(r.seTerms) + "\n";
  return out;
}
