// What the program says about itself: the --help text, made at build time
// from the manual page's source (doc/serieslab.1.scd), and the version with
// the commit it was built from.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "build_commit.h"
#include "cli_internal.h"
#include "help_text.h"
#include "text.h"

#ifndef SERIESLAB_VERSION
#define SERIESLAB_VERSION "0"
#endif

std::string helpText(int columns) {
  // Each paragraph is one line of the text: its indent, then its words. A
  // line that starts with a vertical tab hangs: its continuation lines go
  // four columns further in.
  constexpr int kNarrowest = 20;
  std::string out;
  std::string_view rest(kHelpText);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const bool hangs = !line.empty() && line.front() == '\v';
    if (hangs) line.remove_prefix(1);
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t further = indent + (hangs ? 4 : 0);
    const auto room = [&](std::size_t in) {
      return static_cast<std::size_t>(std::max(kNarrowest, columns - static_cast<int>(in)));
    };
    const std::vector<std::string> lines =
        wrapWords(line.substr(indent), room(further), room(indent));
    for (std::size_t i = 0; i < lines.size(); ++i)
      out += std::string(i == 0 ? indent : further, ' ') + lines[i] + '\n';
  }
  return out;
}

std::string versionText() {
  std::string text = "serieslab " SERIESLAB_VERSION;
  if (*SERIESLAB_COMMIT != '\0') text += " (коммит " SERIESLAB_COMMIT ")";
  return text + "\n";
}
