// The value table on the screen: the heading with the formula, the parameter
// line and one line per row, at outputRow.
#include <string_view>

#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "text.h"

namespace {

constexpr int kTableColumn = 14;
constexpr auto kTableHeading = Cp1251Text(u8"Таблица значений функции ");

}  // namespace

void drawValueTable(Screen& screen, int* row, const ValueTable& table) {
  const auto moveToNextRow = [&] { screen.moveTo(kTableColumn, (*row)++); };
  moveToNextRow();
  screen.setAttr(kHeadingAttr);
  screen.write(toConsoleText(kTableHeading.c_str()));
  screen.setAttr(kKeyAttr);
  screen.write(table.text);
  screen.setAttr(kFrameAttr);
  screen.write(":");

  ++*row;
  moveToNextRow();
  const auto label = [&](const char* name) {
    screen.setAttr(kKeyAttr);
    screen.write(name);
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
  screen.setAttr(kInputAttr);
  for (const ValueRow& value : table.rows) {
    moveToNextRow();
    screen.printf(kValueRowFormat, static_cast<double>(value.x), static_cast<double>(value.sn),
                  static_cast<double>(value.se), static_cast<double>(value.y));
    screen.write("\n");
  }
  screen.setCursor(kCursorHidden);
}

void printValueTable(int k) {
  drawValueTable(console, &outputRow, computeValueTable(k));
}
