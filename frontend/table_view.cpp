// The value table on the screen: the heading with the formula, the parameter
// line and one line per row, at outputRow.
#include <algorithm>
#include <string>
#include <string_view>

#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "text.h"

namespace {

constexpr int kTableColumn = 14;
constexpr auto kTableHeading = Cp1251Text(u8"Таблица значений функции ");

// Text as it is, without the formatting that conPrintf would look for in it.
void put(std::string_view text) {
  conWrite(text.data(), text.size());
}

void moveToNextRow() {
  gotoXY(kTableColumn, outputRow++);
}

}  // namespace

void drawValueTable(const ValueTable& table, std::size_t shownRows) {
  moveToNextRow();
  setTextAttr(kHeadingAttr);
  put(toConsoleText(kTableHeading.c_str()));
  setTextAttr(kKeyAttr);
  put(table.text);
  setTextAttr(kFrameAttr);
  put(":");

  // A table at a course's parameters says so on the line under the heading,
  // free in the catalogue's, with the catalogue's values of what it changes.
  const std::string catalogue = catalogueValuesOfChanged(table.entry, table.params);
  if (!catalogue.empty()) {
    moveToNextRow();
    setTextAttr(kFrameAttr);
    put(utf8ToCp866("параметры курса; в каталоге " + catalogue));
  } else {
    ++outputRow;
  }
  moveToNextRow();
  const auto label = [](const char* name) {
    setTextAttr(kKeyAttr);
    put(utf8ToCp866(name));
    setTextAttr(kFrameAttr);
    put("=");
    setTextAttr(kMenuWordAttr);
  };
  const auto parameters = parameterTexts(table.params);
  for (const ParameterText& parameter : parameters) {
    label(parameter.name);
    put(parameter.value);
    if (&parameter != &parameters.back()) put(" ");
  }

  ++outputRow;
  drawValueRows(table, 0, std::min(shownRows, table.rows.size()));
}

void drawValueRows(const ValueTable& table, std::size_t from, std::size_t to) {
  setTextAttr(kInputAttr);
  for (std::size_t i = from; i < to && i < table.rows.size(); ++i) {
    const ValueRow& row = table.rows[i];
    moveToNextRow();
    conPrintf(kValueRowFormat, static_cast<double>(row.x), static_cast<double>(row.sn),
              static_cast<double>(row.se), static_cast<double>(row.y));
    put("\n");
  }
  setCursorType(kCursorHidden);
}

void printValueTable(int k) {
  drawValueTable(computeValueTable(k));
}

void printAdaptive(double v, int cap) {
  put(adaptiveText(v, cap));
  put(" ");
}
