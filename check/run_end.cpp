// Where a program that ran out of time stopped in its table: the x of the
// last line it printed, read as the check reads rows.
#include "run_end.h"

#include <vector>

#include "check.h"
#include "reading.h"

namespace {

// The start of a long line is enough to find its x.
constexpr std::size_t kLongestRowText = 200;

// The last line of the output that holds anything, and whether it was ended
// with a newline.
std::string lastLine(const std::string& output, bool* complete) {
  std::size_t end = output.size();
  while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r' || output[end - 1] == ' '))
    --end;
  *complete = end < output.size() && output.find('\n', end) != std::string::npos;
  const std::size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return output.substr(from, std::min(end - from, kLongestRowText));
}

}  // namespace

std::string unfinishedTableWords(const std::string& output) {
  bool complete = false;
  std::vector<LineNumber> numbers;
  readNumbers(lastLine(output, &complete), &numbers);
  // x as labelled, else the row's first number.
  std::string x = numbers.empty() ? "" : numbers.front().value.text;
  for (const LineNumber& number : numbers)
    if (number.label == kColumnX) {
      x = number.value.text;
      break;
    }
  if (x.empty()) return "; она ничего не напечатала";
  return "; последняя строка x = " + x +
         (complete ? ": цикл SE при следующем x не кончается"
                   : ": цикл SE при этом x не кончается");
}
