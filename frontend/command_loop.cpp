// The command loop: the main screen, "1" searches the formula texts, "2" shows
// a value table (with a course, a course's variant's), Esc leaves.
#include <algorithm>
#include <string>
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
// With a course: "2" asks for the course's variant; the search's numbers are
// the catalogue's.
constexpr auto kVariantPrompt = Cp1251Text(u8"Введите № варианта курса: ");
constexpr auto kNoSuchVariant = Cp1251Text(u8"Варианта с номером = '%d' в курсе нет");
constexpr auto kNoSuchVariantText = Cp1251Text(u8"Варианта с номером = '%s' в курсе нет");
constexpr auto kCourseVariants = Cp1251Text(u8"Варианты курса: ");
constexpr auto kCatalogueNumbers = Cp1251Text(u8"(номера функций каталога, а не вариантов курса)");

constexpr int kListColumn = 14;
constexpr int kMessageColumn = 12;

// A command returns the key the loop acts on next: kNoKey when it is done,
// kKeyEndOfInput when the keyboard went away, or the key that ended it and
// starts the next command.
constexpr int kNoKey = 0;

// Shows a failed request in the place and colour of every failure message.
void startFailureMessage() {
  setTextAttr(kMessageAttr);
  gotoXY(kMessageColumn, outputRow);
}

// The course's variant numbers as runs ("1-12, 15, 20-30"), cut with ", ..."
// to at most `width` characters.
std::string variantRuns(const ScreenCourse& course, std::size_t width) {
  std::vector<int> numbers;
  for (const ScreenVariant& v : course.variants) numbers.push_back(v.number);
  std::sort(numbers.begin(), numbers.end());
  std::string runs;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    std::string run = std::to_string(numbers[i]);
    if (j > i) run += (j == i + 1 ? ", " : "-") + std::to_string(numbers[j]);
    const std::string next = runs.empty() ? run : runs + ", " + run;
    if (next.size() > width) return runs + ", ...";
    runs = next;
    i = j + 1;
  }
  return runs;
}

int askAndSearch(const ScreenCourse* course) {
  drawMainScreen();
  gotoXY(10, outputRow++);
  setTextAttr(kFrameAttr);
  conPrintf("%s", toConsoleText(kSearchPrompt.c_str()));

  char query[kEntryCapacity];
  setTextAttr(kInputAttr);
  setCursorType(kCursorNormal);
  const int read = conScanf("%s", query);
  if (read == kEntryEndOfInput) return kKeyEndOfInput;
  if (read != 1) {  // Esc abandons the command
    drawMainScreen();
    return kNoKey;
  }

  drawMainScreen();
  gotoXY(10, outputRow++);
  setTextAttr(kHeadingAttr);
  conPrintf(toConsoleText(kSearchHeading.c_str()), query);
  if (course != nullptr) {
    gotoXY(10, outputRow);
    setTextAttr(kFrameAttr);
    conPrintf("%s", toConsoleText(kCatalogueNumbers.c_str()));
  }
  ++outputRow;
  if (searchFunctions(query) > 0) return kNoKey;

  drawMainScreen();
  startFailureMessage();
  conPrintf(toConsoleText(nothingFoundFormat()), query);
  return kNoKey;
}

// A number the course lacks: the failure message and, under it, the
// numbers it has.
void sayNoVariant(const ScreenCourse& course, int read, int number) {
  startFailureMessage();
  if (read == 1)
    conPrintf(toConsoleText(kNoSuchVariant.c_str()), number);
  else
    conPrintf(toConsoleText(kNoSuchVariantText.c_str()), lastEntryText().c_str());
  gotoXY(kMessageColumn, ++outputRow);
  setTextAttr(kFrameAttr);
  conPrintf("%s", toConsoleText(kCourseVariants.c_str()));
  setTextAttr(kKeyAttr);
  const std::size_t room = kScreenColumns - kMessageColumn - (sizeof kCourseVariants.bytes - 1);
  conPrintf("%s", variantRuns(course, room - 5).c_str());
  ++outputRow;
  setCursorType(kCursorHidden);
}

int askAndShowTable(const ScreenCourse* course) {
  drawMainScreen();
  setTextAttr(kFrameAttr);
  conPrintf("%s",
            toConsoleText(course != nullptr ? kVariantPrompt.c_str() : kNumberPrompt.c_str()));

  int number = 0;
  setTextAttr(kInputAttr);
  setCursorType(kCursorNormal);
  const int read = conScanf("%d", &number);
  if (read == kEntryEndOfInput) return kKeyEndOfInput;
  drawMainScreen();
  if (read == kEntryCancelled) return kNoKey;

  if (course != nullptr) {
    const auto found =
        std::find_if(course->variants.begin(), course->variants.end(),
                     [&](const ScreenVariant& v) { return read == 1 && v.number == number; });
    if (found == course->variants.end()) {
      sayNoVariant(*course, read, number);
      return kNoKey;
    }
    return showCourseVariant(*found);
  }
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
  return kNoKey;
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

int mainLoop(const ScreenCourse* course) {
  setTextMode(kTextMode80x60);
  drawMainScreen();
  int key = getKey();
  for (;;) {
    int next = kNoKey;
    switch (key) {
      case kKeyEscape:
        return 0;
      case kKeyEndOfInput:
        return 1;
      case '1':
        next = askAndSearch(course);
        break;
      case '2':
        next = askAndShowTable(course);
        break;
      default:
        break;
    }
    key = next != kNoKey ? next : getKey();
  }
}
