// Text in and out on Windows. A console window takes UTF-16 characters
// (WriteConsoleW); files and pipes get UTF-8 bytes, through the C runtime's
// text mode, so every line ends in CR LF. Arguments and file names come in
// UTF-16 and are passed on in UTF-8. Files are read whole and written whole.
#include <windows.h>
// After windows.h, which it builds on.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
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
    *error = systemMessage(GetLastError());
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
    *error = systemMessage(GetLastError());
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
  *error = systemMessage(reason != 0 ? reason : GetLastError());
  DeleteFileW(temporary.c_str());
  return false;
}
