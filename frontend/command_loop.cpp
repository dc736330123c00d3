// The command loop: the main screen, "1" searches the formula texts, "2" shows
// a value table, Esc leaves.
#include <vector>

#include "catalogue.h"
#include "console.h"
#include "evaluation.h"
#include "frontend.h"
#include "text.h"

namespace {

constexpr auto kSearchPrompt = Cp1251Text(u8"Введите строку поиска: ");
constexpr auto kSearchHeading = Cp1251Text(u8"Результат поиска по ключевому слову '%s':\n\n");
constexpr auto kNothingFound = Cp1251Text(u8"По Вашему запросу '%s' ничего не найдено\n");
constexpr auto kNumberPrompt = Cp1251Text(u8"Введите № функции: ");
constexpr auto kNoSuchNumber = Cp1251Text(u8"Функция с номером = '%d' отсутствует");
constexpr auto kNoSuchEntry = Cp1251Text(u8"Функция с номером = '%s' отсутствует");

constexpr int kListColumn = 14;
constexpr int kMessageColumn = 12;

enum class CommandEnd { done, endOfInput };

// Shows a failed request in the place and colour of every failure message.
void startFailureMessage() {
  setTextAttr(kMessageAttr);
  gotoXY(kMessageColumn, outputRow);
}

CommandEnd askAndSearch() {
  drawMainScreen();
  gotoXY(10, outputRow++);
  setTextAttr(kFrameAttr);
  conPrintf("%s", toConsoleText(kSearchPrompt.c_str()));

  char query[kEntryCapacity];
  setTextAttr(kInputAttr);
  setCursorType(kCursorNormal);
  const int read = conScanf("%s", query);
  if (read == kEntryEndOfInput) return CommandEnd::endOfInput;
  if (read != 1) {  // Esc abandons the command
    drawMainScreen();
    return CommandEnd::done;
  }

  drawMainScreen();
  gotoXY(10, outputRow++);
  setTextAttr(kHeadingAttr);
  conPrintf(toConsoleText(kSearchHeading.c_str()), query);
  ++outputRow;
  if (searchFunctions(query) > 0) return CommandEnd::done;

  drawMainScreen();
  startFailureMessage();
  conPrintf(toConsoleText(nothingFoundFormat()), query);
  return CommandEnd::done;
}

CommandEnd askAndShowTable() {
  drawMainScreen();
  setTextAttr(kFrameAttr);
  conPrintf("%s", toConsoleText(kNumberPrompt.c_str()));

  int number = 0;
  setTextAttr(kInputAttr);
  setCursorType(kCursorNormal);
  const int read = conScanf("%d", &number);
  if (read == kEntryEndOfInput) return CommandEnd::endOfInput;
  drawMainScreen();
  if (read == kEntryCancelled) return CommandEnd::done;

  if (read == 1 && number >= 0 && number < kVariantCount) {
    printValueTable(number);
  } else if (read == 1) {
    startFailureMessage();
    conPrintf(toConsoleText(kNoSuchNumber.c_str()), number);
  } else {
    // Not a number, or one past the range of int: name the text as typed.
    startFailureMessage();
    conPrintf(toConsoleText(kNoSuchEntry.c_str()), lastEntryText().c_str());
  }
  return CommandEnd::done;
}

}  // namespace

void printSearchLine(Screen& screen, int k, const char* text) {
  screen.setAttr(kKeyAttr);
  screen.printf("%d", k);
  screen.setAttr(kFrameAttr);
  screen.write("  -  ");
  screen.setAttr(kInputAttr);
  screen.printf("%s\n", text);
}

const char* nothingFoundFormat() {
  return kNothingFound.c_str();
}

int searchFunctions(const char* query) {
  const std::vector<int> entries = matchingEntries(query);
  for (const int k : entries) {
    gotoXY(kListColumn, outputRow++);
    printSearchLine(console, k, catalogueEntry(k).text);
  }
  // The screen's search has always made every entry current in turn, so
  // that afterwards the catalogue's globals describe the last one.
  variantTable[kVariantCount - 1](Init, 0, 0);
  setCursorType(kCursorHidden);
  return static_cast<int>(entries.size());
}

int mainLoop() {
  setTextMode(kTextMode80x60);
  drawMainScreen();
  for (;;) {
    CommandEnd end = CommandEnd::done;
    switch (getKey()) {
      case kKeyEscape:
        return 0;
      case kKeyEndOfInput:
        return 1;
      case '1':
        end = askAndSearch();
        break;
      case '2':
        end = askAndShowTable();
        break;
      default:
        break;
    }
    if (end == CommandEnd::endOfInput) return 1;
  }
}
