// The value table on the screen: the heading with the formula, the parameter
// line and one line per row, at outputRow.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue.h"
#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "text.h"

namespace {

constexpr int kTableColumn = 14;
constexpr int kMessageColumn = 12;
// The rows one screen holds under a table's heading and parameter line, the
// last row kept for the line that says which rows a page shows.
constexpr int kRowsOnPage = kScreenRows - (kFirstOutputRow + 4);
constexpr auto kTableHeading = Cp1251Text(u8"Таблица значений функции ");

// A UTF-8 text in the screen's code page 866, the dashes, quotes and the
// ellipsis it lacks written as ASCII.
std::string screenText(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kPlain[] = {
      {"−", "-"}, {"–", "-"}, {"—", "-"}, {"«", "\""}, {"»", "\""}, {"…", "..."}};
  for (const auto& [from, to] : kPlain)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
  return utf8ToCp866(text);
}

// A failed request in the place and colour of every failure message, its
// words wrapped within the screen.
void drawFailure(const std::string& message) {
  setTextAttr(kMessageAttr);
  for (const std::string& line : wrapWords(message, kScreenColumns - kMessageColumn)) {
    gotoXY(kMessageColumn, outputRow++);
    console.write(screenText(line));
  }
}

// The last row of a table shown a page at a time: which rows the page
// holds and, where more follow, the keys that go on.
void drawPageLine(std::size_t from, std::size_t to, std::size_t total, bool more) {
  gotoXY(kTableColumn, kScreenRows);
  setTextAttr(kFrameAttr);
  console.write(screenText("Строки " + std::to_string(from + 1) + "-" + std::to_string(to) +
                           " из " + std::to_string(total) + (more ? ": " : ".")));
  if (more) {
    setTextAttr(kKeyAttr);
    console.write("Enter");
    setTextAttr(kFrameAttr);
    console.write(screenText(" - следующие, "));
    setTextAttr(kKeyAttr);
    console.write("Esc");
    setTextAttr(kFrameAttr);
    console.write(screenText(" - конец таблицы"));
  }
  setCursorType(kCursorHidden);
}

// Blanks the rest of the row from the cursor on.
void clearToEndOfRow() {
  const int column = console.cursorX;
  console.write(std::string(static_cast<std::size_t>(kScreenColumns - column), ' '));
}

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

int showCourseVariant(const ScreenVariant& variant) {
  // The entry becomes current as the catalogue's "2" makes it, so that the
  // screen program's globals describe it.
  variantTable[variant.entry](Init, 0, 0);
  ValueTable table;
  std::string problem;
  if (!courseTable(variant.entry, variant.params, &table, &problem)) {
    drawFailure("Таблицы варианта " + std::to_string(variant.number) + " нет: " + problem);
    return 0;
  }
  const std::size_t total = table.rows.size();
  const auto page = static_cast<std::size_t>(kRowsOnPage);
  for (std::size_t from = 0;; from += page) {
    if (from > 0) drawMainScreen();
    const std::size_t to = std::min(total, from + page);
    drawValueTable(console, &outputRow, table, 0);
    drawValueRows(console, &outputRow, table, from, to);
    if (total <= page) return 0;
    drawPageLine(from, to, total, to < total);
    if (to == total) return 0;
    for (;;) {
      const int key = getKey();
      if (key == kKeyEnter || key == ' ') break;
      if (key == kKeyEscape) {
        drawPageLine(from, to, total, false);
        clearToEndOfRow();
        setCursorType(kCursorHidden);
        return 0;
      }
      if (key == '1' || key == '2' || key == kKeyEndOfInput) return key;
    }
  }
}
