// Text in and out on Windows. A console window takes UTF-16 characters
// (WriteConsoleW); files and pipes get UTF-8 bytes, through the C runtime's
// text mode, so every line ends in CR LF. Arguments and file names come in
// UTF-16 and are passed on in UTF-8. Files are read whole and written whole.
//
// Consoles differ. One that takes escape sequences (virtual-terminal
// processing, Windows 10 on) gets the colours as they are; one that does not
// never sees an escape sequence: their colours become the console's own text
// attributes. The classic console draws every character in one font and falls
// back to no other, so the few characters such fonts lack (✓, braille) are
// written as ones they have; a terminal that does fall back (Windows Terminal)
// gets them as they are.
#include <windows.h>
// After windows.h, which it builds on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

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

// Whether the console really interprets escape sequences, once the mode is
// on: one that takes the mode and still shows a sequence as text (wine's
// does) moves its cursor over it. The cells it wrote are put back.
bool escapesInterpreted(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (!GetConsoleScreenBufferInfo(console, &before)) return false;
  const COORD at = before.dwCursorPosition;
  constexpr SHORT kProbeLength = 3;
  CHAR_INFO saved[kProbeLength] = {};
  SMALL_RECT region{at.X, at.Y, static_cast<SHORT>(at.X + kProbeLength - 1), at.Y};
  const bool kept = ReadConsoleOutputW(console, saved, {kProbeLength, 1}, {0, 0}, &region) != 0;
  DWORD written = 0;
  WriteConsoleW(console, L"\x1b[m", kProbeLength, &written, nullptr);
  if (GetConsoleScreenBufferInfo(console, &after) && after.dwCursorPosition.X == at.X &&
      after.dwCursorPosition.Y == at.Y)
    return true;
  if (kept) WriteConsoleOutputW(console, saved, {kProbeLength, 1}, {0, 0}, &region);
  SetConsoleCursorPosition(console, at);
  return false;
}

// Turns on the processing of escape sequences; false where the console has
// none (it refuses the mode, or takes it and shows the sequences as text).
// The answer is the console's and is asked once.
bool enableEscapes(HANDLE console, DWORD mode) {
  static int interpreted = -1;  // not asked yet
  if (SetConsoleMode(console,
                     mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
    return false;
  if (interpreted < 0) interpreted = escapesInterpreted(console) ? 1 : 0;
  return interpreted == 1;
}

// Whether the console draws with fallback fonts: Windows Terminal does, and
// names its session in WT_SESSION; the classic console does not.
bool fontFallsBack() {
  const char* session = std::getenv("WT_SESSION");
  return session != nullptr && *session != '\0';
}

// The characters a classic console's fonts lack, as ones they have: ✓ as the
// root sign of code page 866, ≠ as C writes it, a braille cell as a full block.
std::wstring withClassicGlyphs(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\u2713')
      out += L'\u221A';
    else if (c == L'\u2260')
      out += L"!=";
    else if (c >= 0x2800 && c <= 0x28FF)
      out += L'\u2588';
    else
      out += c;
  }
  return out;
}

void writeWide(HANDLE console, const wchar_t* text, std::size_t size) {
  // In pieces: older consoles refuse a single write of 64 KB or more.
  for (std::size_t at = 0, length = 0; at < size; at += length) {
    length = std::min(kConsoleWriteLimit, size - at);
    // A character of two UTF-16 units stays in one piece.
    if (length < size - at && IS_HIGH_SURROGATE(text[at + length - 1])) --length;
    DWORD written = 0;
    WriteConsoleW(console, text + at, static_cast<DWORD>(length), &written, nullptr);
  }
}

// The colour of one SGR parameter applied to a console attribute: 0 the
// console's own, 1 bright, 30-37 and 90-97 a foreground, 39 the console's own
// foreground. Others leave the attribute as it is.
WORD withSgr(WORD attribute, WORD original, int parameter) {
  // ANSI orders the colours red, green, blue in bits 0, 1, 2; the console
  // blue, green, red.
  const auto consoleColour = [](int ansi) {
    return static_cast<WORD>(((ansi & 1) ? FOREGROUND_RED : 0) |
                             ((ansi & 2) ? FOREGROUND_GREEN : 0) |
                             ((ansi & 4) ? FOREGROUND_BLUE : 0));
  };
  constexpr WORD kForeground = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  if (parameter == 0) return original;
  if (parameter == 1) return attribute | FOREGROUND_INTENSITY;
  if (parameter >= 30 && parameter <= 37)
    return (attribute & ~kForeground) | consoleColour(parameter - 30);
  if (parameter >= 90 && parameter <= 97)
    return (attribute & ~kForeground) | consoleColour(parameter - 90) | FOREGROUND_INTENSITY;
  if (parameter == 39)
    return (attribute & ~(kForeground | FOREGROUND_INTENSITY)) |
           (original & (kForeground | FOREGROUND_INTENSITY));
  return attribute;
}

// Text with colour escape sequences ("ESC [ n ; ... m") for a console that
// does not take them: the text between them is written in the console's
// attributes that they stand for, and the console's own attribute is back at
// the end. Any other escape sequence is left out.
void writeWithAttributes(HANDLE console, const std::wstring& text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const bool known = GetConsoleScreenBufferInfo(console, &info) != 0;
  const WORD original = known ? info.wAttributes : 0;
  WORD attribute = original;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t escape = text.find(L'\x1b', at);
    writeWide(console, text.data() + at, std::min(escape, text.size()) - at);
    if (escape == std::wstring::npos) break;
    std::size_t end = escape + 1;
    if (end < text.size() && text[end] == L'[') {
      ++end;
      while (end < text.size() && (iswdigit(text[end]) || text[end] == L';')) ++end;
    }
    if (end < text.size() && text[end] == L'm' && text[escape + 1] == L'[') {
      int parameter = 0;
      for (std::size_t i = escape + 2; i <= end; ++i) {
        if (i == end || text[i] == L';') {
          attribute = withSgr(attribute, original, parameter);
          parameter = 0;
        } else {
          parameter = parameter * 10 + (text[i] - L'0');
        }
      }
      if (known) SetConsoleTextAttribute(console, attribute);
    }
    at = std::min(end + 1, text.size());
  }
  if (known) SetConsoleTextAttribute(console, original);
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
  std::wstring wide = utf8ToWide(std::string(utf8));
  if (!fontFallsBack()) wide = withClassicGlyphs(wide);
  // Escape sequences only for this write: the console's modes stay the user's.
  if (enableEscapes(console, mode)) {
    writeWide(console, wide.data(), wide.size());
    SetConsoleMode(console, mode);
  } else {
    SetConsoleMode(console, mode);
    writeWithAttributes(console, wide);
  }
}

bool isTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return consoleOf(stream, &mode) != nullptr;
}

bool showsColours(std::FILE* stream) {
  // Every console shows colours: through escape sequences, or its attributes.
  DWORD mode = 0;
  return consoleOf(stream, &mode) != nullptr;
}

bool showsEveryCharacter(std::FILE* stream) {
  DWORD mode = 0;
  return consoleOf(stream, &mode) == nullptr || fontFallsBack();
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

namespace {

std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  return message.empty() ? "ошибка " + std::to_string(code) : wideToUtf8(message);
}

// Why a file could not be opened, read or written, in the program's words
// where the reason is a usual one, else in the system's.
std::string fileReason(DWORD code, bool writing) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return fileFailureReason(ENOENT, false);
    case ERROR_PATH_NOT_FOUND:
      return "нет такой папки";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return fileFailureReason(EACCES, writing);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return fileFailureReason(ENOSPC, writing);
    case ERROR_WRITE_PROTECT:
      return fileFailureReason(EROFS, writing);
    case ERROR_FILENAME_EXCED_RANGE:
      return fileFailureReason(ENAMETOOLONG, writing);
    default:
      return systemMessage(code);
  }
}

// The file or folder named, opened to be read; FILE_FLAG_BACKUP_SEMANTICS
// opens a folder too, so that it can be told for what it is.
HANDLE openToRead(const std::wstring& name) {
  return CreateFileW(name.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::FILE* openRegularFile(const std::string& utf8Name, std::string* error) {
  const HANDLE handle = openToRead(utf8ToWide(utf8Name));
  if (handle == INVALID_HANDLE_VALUE) {
    *error = fileReason(GetLastError(), false);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = type == FILE_TYPE_PIPE   ? "это канал, а не файл"
             : type == FILE_TYPE_CHAR ? "это устройство, а не файл"
             : (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                 ? "это папка, а не файл"
                 : "это не обычный файл";
    CloseHandle(handle);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    *error = "не удаётся открыть файл";
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    _close(fd);
    *error = "не удаётся открыть файл";
  }
  return file;
}

bool fileIdentity(const std::string& utf8Name, FileIdentity* identity) {
  const HANDLE handle = openToRead(utf8ToWide(utf8Name));
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return false;
  *identity = {information.dwVolumeSerialNumber,
               static_cast<unsigned long long>(information.nFileIndexHigh) << 32 |
                   information.nFileIndexLow};
  return true;
}

bool replaceFile(const std::string& utf8Name, std::string_view bytes, std::string* error) {
  const std::wstring target = utf8ToWide(utf8Name);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = "это папка, а не файл";
    return false;
  }
  // A new name beside the target, made once: CREATE_NEW fails on one taken.
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temporary;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                std::to_wstring(GetTickCount() + attempt) + L".tmp";
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = fileReason(GetLastError(), true);
    return false;
  }
  DWORD reason = 0;
  for (std::size_t at = 0; reason == 0 && at < bytes.size();) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
    if (!WriteFile(file, bytes.data() + at, piece, &written, nullptr) || written == 0)
      reason = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    at += written;
  }
  if (reason == 0 && !FlushFileBuffers(file)) reason = GetLastError();
  if (!CloseHandle(file) && reason == 0) reason = GetLastError();
  if (reason == 0 && MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *error = fileReason(reason != 0 ? reason : GetLastError(), true);
  DeleteFileW(temporary.c_str());
  return false;
}
