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

}  // namespace

void drawValueTable(Screen& screen, int* row, const ValueTable& table, std::size_t shownRows) {
  screen.moveTo(kTableColumn, (*row)++);
  screen.setAttr(kHeadingAttr);
  screen.write(toConsoleText(kTableHeading.c_str()));
  screen.setAttr(kKeyAttr);
  screen.write(table.text);
  screen.setAttr(kFrameAttr);
  screen.write(":");

  // A table at a course's parameters says so on the line under the heading,
  // free in the catalogue's, with the catalogue's values of what it changes.
  const std::string catalogue = catalogueValuesOfChanged(table.entry, table.params);
  if (!catalogue.empty()) {
    screen.moveTo(kTableColumn, (*row)++);
    screen.setAttr(kFrameAttr);
    screen.write(utf8ToCp866("параметры курса; в каталоге " + catalogue));
  } else {
    ++*row;
  }
  screen.moveTo(kTableColumn, (*row)++);
  const auto label = [&](const char* name) {
    screen.setAttr(kKeyAttr);
    screen.write(utf8ToCp866(name));
    screen.setAttr(kFrameAttr);
    screen.write("=");
    screen.setAttr(kMenuWordAttr);
  };
  const auto parameters = parameterTexts(table.params);
  for (const ParameterText& parameter : parameters) {
    label(parameter.name);
    screen.write(parameter.value);
    if (&parameter != &parameters.back()) screen.write(" ");
  }

  ++*row;
  drawValueRows(screen, row, table, 0, std::min(shownRows, table.rows.size()));
}

void drawValueRows(Screen& screen, int* row, const ValueTable& table, std::size_t from,
                   std::size_t to) {
  screen.setAttr(kInputAttr);
  for (std::size_t i = from; i < to && i < table.rows.size(); ++i) {
    const ValueRow& value = table.rows[i];
    screen.moveTo(kTableColumn, (*row)++);
    screen.printf(kValueRowFormat, static_cast<double>(value.x), static_cast<double>(value.sn),
                  static_cast<double>(value.se), static_cast<double>(value.y));
    screen.write("\n");
  }
  screen.setCursor(kCursorHidden);
}

void printValueTable(int k) {
  drawValueTable(console, &outputRow, computeValueTable(k));
}

void printAdaptive(double v, int cap) {
  console.write(adaptiveText(v, cap));
  console.write(" ");
}
