// The value table: the stepping of x, the two sums and the exact value, each
// rounded to single precision where the exercise rounds them, and the layout
// of the table on the screen.
#include <cmath>
#include <cstring>

#include "console.h"
#include "cp1251.h"
#include "evaluation.h"
#include "frontend.h"

namespace {

constexpr int kTableColumn = 14;
constexpr long double kTenth = 0.1L;
constexpr double kStepSlack = 0.00001;  // lets the last row land on b despite rounding
constexpr auto kTableHeading = Cp1251Text(u8"Таблица значений функции ");

constexpr const char* kAdaptiveFormats[] = {"%.0f ", "%.1f ", "%.2f ", "%.3f ", "%.4f ", "%.5f ",
                                            "%.6f ", "%.7f ", "%.8f ", "%.9f ", "%.10f "};
constexpr const char* kWideFormat = "%.20f ";

void moveToNextRow() {
  gotoXY(kTableColumn, outputRow++);
}

ValueRow computeRow(VariantFn entry, const SeriesParamsRecord& p, float x) {
  ValueRow row{x, 0, 0, 0, 0};
  for (int i = p.N0; i < p.N; ++i) row.sn = static_cast<float>(entry(Term, x, i) + row.sn);

  float t;
  int i = p.N0;
  do {
    t = static_cast<float>(entry(Term, x, i));
    row.se = static_cast<float>(static_cast<long double>(t) + row.se);
    ++i;
  } while (!(std::fabs(static_cast<double>(t)) < static_cast<double>(p.E)));
  row.seTerms = i - p.N0;

  row.y = static_cast<float>(entry(Exact, x, 0));
  return row;
}

}  // namespace

ValueTable computeValueTable(int k) {
  const VariantFn entry = variantTable[k];
  entry(Init, 0, 0);
  ValueTable table{k, SeriesParams, {}, {}};
  std::memcpy(table.text, functionText, sizeof table.text);

  const SeriesParamsRecord& p = table.params;
  const long double step = (static_cast<long double>(p.b) - p.a) * kTenth;
  for (float x = p.a; static_cast<long double>(p.b) + kStepSlack >= x;
       x = static_cast<float>(x + step)) {
    table.rows.push_back(computeRow(entry, p, x));
  }
  return table;
}

void drawValueTable(const ValueTable& table) {
  const SeriesParamsRecord& p = table.params;
  moveToNextRow();
  setTextAttr(29);
  conPrintf("%s", toConsoleText(kTableHeading.c_str()));
  setTextAttr(30);
  conPrintf("%s", table.text);
  setTextAttr(23);
  conPrintf(":");

  ++outputRow;
  moveToNextRow();
  const auto label = [](const char* name) {
    setTextAttr(30);
    conPrintf("%s", name);
    setTextAttr(23);
    conPrintf("=");
    setTextAttr(26);
  };
  label("a");
  printAdaptive(p.a, 5);
  label("b");
  printAdaptive(p.b, 5);
  label("E");
  printAdaptive(p.E, 9);
  label("N");
  conPrintf("%d ", p.N);
  label("N0");
  conPrintf("%d", p.N0);

  ++outputRow;
  setTextAttr(31);
  for (const ValueRow& row : table.rows) {
    moveToNextRow();
    conPrintf("X=%9f  SN=%9f  SE=%9f  Y=%9f\n", static_cast<double>(row.x),
              static_cast<double>(row.sn), static_cast<double>(row.se), static_cast<double>(row.y));
  }
  setCursorType(0);
}

void printValueTable(int k) {
  drawValueTable(computeValueTable(k));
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

void printAdaptive(double v, int cap) {
  const int p = adaptiveDecimals(v, cap);
  conPrintf(p <= 10 ? kAdaptiveFormats[p] : kWideFormat, v);
}
