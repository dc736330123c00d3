// Code page 866, the console's bytes, to and from UTF-8, and Windows-1251 to
// UTF-8, through the system's own code-page conversions. Characters
// that do not convert come out as '?'.
#include <windows.h>

#include "text.h"
#include "windows_text.h"

namespace {

std::wstring toWide(unsigned codePage, const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  std::wstring wide(MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), static_cast<int>(wide.size()));
  // A byte sequence that is not UTF-8 arrives as U+FFFD, which stands for '?'.
  for (wchar_t& c : wide)
    if (c == 0xFFFD) c = L'?';
  return wide;
}

std::string fromWide(unsigned codePage, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // Not the nearest look-alike: a character the code page lacks is a '?'.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* standIn = codePage == CP_UTF8 ? nullptr : "?";
  std::string bytes(
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, standIn, nullptr), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(),
                      static_cast<int>(bytes.size()), standIn, nullptr);
  return bytes;
}

}  // namespace

std::string cp866ToUtf8(const std::string& bytes) {
  return fromWide(CP_UTF8, toWide(866, bytes));
}

std::string utf8ToCp866(const std::string& text) {
  return fromWide(866, toWide(CP_UTF8, text));
}

std::string cp1251ToUtf8(const std::string& bytes) {
  return fromWide(CP_UTF8, toWide(1251, bytes));
}

std::wstring utf8ToWide(const std::string& utf8) {
  return toWide(CP_UTF8, utf8);
}

std::string wideToUtf8(const std::wstring& wide) {
  return fromWide(CP_UTF8, wide);
}
