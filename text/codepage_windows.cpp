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
  // A single-byte code page gives one character a byte, and a byte it leaves
  // undefined (0x98 in Windows-1251) arrives as the control character of the
  // same number: a '?' too, as on every other platform.
  for (wchar_t& c : wide)
    if (c == 0xFFFD || (codePage != CP_UTF8 && c >= 0x80 && c < 0xA0)) c = L'?';
  return wide;
}

// A character past U+FFFF (two UTF-16 units) or a lone surrogate, which a
// single-byte code page cannot hold, as one '?' rather than one a unit.
std::wstring oneUnitPerCharacter(const std::wstring& wide) {
  std::wstring out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c < 0xD800 || c > 0xDFFF) {
      out += c;
      continue;
    }
    out += L'?';
    if (c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
  }
  return out;
}

std::string fromWide(unsigned codePage, const std::wstring& given) {
  if (given.empty()) return {};
  const std::wstring wide = codePage == CP_UTF8 ? given : oneUnitPerCharacter(given);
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

std::string utf8ToCp1251(const std::string& text) {
  return fromWide(1251, toWide(CP_UTF8, text));
}

std::wstring utf8ToWide(const std::string& utf8) {
  return toWide(CP_UTF8, utf8);
}

std::string wideToUtf8(const std::wstring& wide) {
  return fromWide(CP_UTF8, wide);
}
