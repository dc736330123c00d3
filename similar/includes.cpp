// The files a program includes by name (#include "file"): another student's
// source, or a file outside the group, is something the teacher should see;
// the standard headers are not.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "similar.h"

namespace {

// Headers a program includes in quotes without its own file behind them.
constexpr std::array<std::string_view, 16> kStandardHeaders = {
    "stdio.h",   "stdlib.h", "math.h", "conio.h",    "string.h",  "locale.h", "time.h",   "ctype.h",
    "windows.h", "stdafx.h", "pch.h",  "iostream.h", "iomanip.h", "float.h",  "limits.h", "cmath"};

std::string_view baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool sourceFile(std::string_view name) {
  for (std::string_view ending : {".c", ".cpp", ".cc", ".cxx", ".h", ".hpp", ".txt"})
    if (name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending)
      return true;
  return false;
}

// The file of each #include line that names one in quotes, or a source in
// angle brackets.
std::vector<std::string> includedFiles(std::string_view text) {
  std::vector<std::string> files;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    std::size_t i = 0;
    const auto blanks = [&] {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    blanks();
    if (i >= line.size() || line[i] != '#') continue;
    ++i;
    blanks();
    if (line.compare(i, 7, "include") != 0) continue;
    i += 7;
    blanks();
    if (i >= line.size() || (line[i] != '"' && line[i] != '<')) continue;
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t stop = line.find(close, i + 1);
    if (stop == std::string_view::npos) continue;
    const std::string_view file = line.substr(i + 1, stop - i - 1);
    const bool standard = std::find(kStandardHeaders.begin(), kStandardHeaders.end(),
                                    baseName(file)) != kStandardHeaders.end();
    if (!file.empty() && !standard && (close == '"' || sourceFile(file))) files.emplace_back(file);
  }
  return files;
}

}  // namespace

std::vector<IncludedFile> findIncludes(const std::vector<SourceText>& sources) {
  std::vector<IncludedFile> found;
  for (std::size_t p = 0; p < sources.size(); ++p) {
    for (std::string& file : includedFiles(sources[p].text)) {
      IncludedFile include{p, std::move(file), {}};
      for (std::size_t q = 0; q < sources.size(); ++q) {
        const std::string& path = sources[q].file.empty() ? sources[q].name : sources[q].file;
        if (q != p && baseName(path) == baseName(include.file)) {
          include.of = q;
          break;
        }
      }
      found.push_back(std::move(include));
    }
  }
  return found;
}
