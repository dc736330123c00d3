// Text in and out on a POSIX system, where streams, arguments and file names
// already speak UTF-8.
#include <unistd.h>

#include "text.h"

void writeText(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool showsColours(std::FILE* stream) {
  return isatty(fileno(stream)) != 0;
}

bool showsEveryCharacter(std::FILE*) {
  return true;
}

void readStandardInputAsBytes() {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* openFile(const std::string& utf8Name, const char* mode) {
  return std::fopen(utf8Name.c_str(), mode);
}
