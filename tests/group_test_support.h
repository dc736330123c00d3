// What the roster's and the group's tests share: the fixtures' folder, a
// file's bytes, and text in UTF-16 as Windows saves it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline const std::string kGroup = GROUP_FIXTURES;

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// UTF-16 little endian with a byte order mark, as Windows saves "Unicode
// text", or big endian without one; the characters here are all in the basic
// plane.
inline std::string utf16(const std::string& utf8, bool bigEndianWithoutMark = false) {
  std::string out = bigEndianWithoutMark ? "" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) code = c & (extra == 2 ? 0x0F : 0x1F);
    for (++i; extra > 0; --extra, ++i) code = (code << 6) | (utf8[i] & 0x3F);
    const char low = static_cast<char>(code & 0xFF), high = static_cast<char>(code >> 8);
    out += bigEndianWithoutMark ? std::string{high, low} : std::string{low, high};
  }
  return out;
}
