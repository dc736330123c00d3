// Text in and out on Windows. A console window takes UTF-16 characters
// (WriteConsoleW); files and pipes get UTF-8 bytes, through the C runtime's
// text mode, so every line ends in CR LF. Arguments and file names come in
// UTF-16 and are passed on in UTF-8.
#include <windows.h>
// After windows.h, which it builds on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>

#include "text.h"
#include "windows_text.h"

namespace {

constexpr std::size_t kConsoleWriteLimit = 8192;  // UTF-16 units

// The console window behind a stream, or nullptr for a file or a pipe.
HANDLE consoleOf(std::FILE* stream, DWORD* mode) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, mode)) return nullptr;
  return handle;
}

}  // namespace

void writeText(std::FILE* stream, std::string_view utf8) {
  DWORD mode = 0;
  const HANDLE console = consoleOf(stream, &mode);
  if (console == nullptr) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  std::fflush(stream);
  // Colours in ANSI escape sequences, where the console can show them, for
  // this write only: the console's modes stay the user's.
  const bool escapes = SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT |
                                                   ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  const std::wstring wide = utf8ToWide(std::string(utf8));
  // In pieces: older consoles refuse a single write of 64 KB or more.
  for (std::size_t at = 0, length = 0; at < wide.size(); at += length) {
    length = std::min(kConsoleWriteLimit, wide.size() - at);
    // A character of two UTF-16 units stays in one piece.
    if (length < wide.size() - at && IS_HIGH_SURROGATE(wide[at + length - 1])) --length;
    DWORD written = 0;
    WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(length), &written, nullptr);
  }
  if (escapes) SetConsoleMode(console, mode);
}

bool isTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return consoleOf(stream, &mode) != nullptr;
}

bool showsColours(std::FILE* stream) {
  DWORD mode = 0;
  const HANDLE console = consoleOf(stream, &mode);
  if (console == nullptr) return false;
  // Consoles before Windows 10 show the escape sequences as text.
  const bool escapes = SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  SetConsoleMode(console, mode);
  return escapes;
}

void readStandardInputAsBytes() {
  _setmode(_fileno(stdin), _O_BINARY);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(wideToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::FILE* openFile(const std::string& utf8Name, const char* mode) {
  return _wfopen(utf8ToWide(utf8Name).c_str(), utf8ToWide(mode).c_str());
}
