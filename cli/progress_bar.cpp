// The bar a large group's check draws on standard error while it runs.
#include <cstdio>
#include <string>

#include "cli_internal.h"
#include "text.h"

namespace {

// Redraws one line in place as work advances and blanks it when the bar is destroyed. update keeps
// the drawn width for the destructor, which does nothing if no bar was drawn.
constexpr std::size_t kProgressWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {}

ProgressBar::~ProgressBar() {
  if (!drawn_) return;
  std::string wipe(lineWidth_ + 2, ' ');
  wipe.front() = wipe.back() = '\r';
  writeText(stderr, wipe);
}

void ProgressBar::update(std::size_t done) {
  if (!shown_) return;
  const std::size_t filled = done * kProgressWidth / total_;
  // With a total of 200, counts 0 to 4 fill no cell and 5 fills the first.
  if (drawn_ && filled == filled_ && done != total_) return;
  filled_ = filled;
  const std::string line = "Проверено " + std::to_string(done) + " из " + std::to_string(total_) +
                           " [" + std::string(filled, '#') +
                           std::string(kProgressWidth - filled, '.') + "]";
  lineWidth_ = displayWidth(line);
  writeText(stderr, "\r" + line);
  std::fflush(stderr);
  drawn_ = true;
}
