// Russian texts are written in the source as UTF-8 and held by the program in
// Windows-1251, converted here at compile time. A character that Windows-1251
// cannot hold stops the build.
#pragma once

#include <cstddef>

template <std::size_t N>
struct Cp1251Text {
  char bytes[N] = {};  // the converted text, zero-terminated, never longer than its UTF-8

  consteval Cp1251Text(const char8_t (&utf8)[N]) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      const unsigned char lead = utf8[i];
      char32_t code = 0;
      std::size_t length = 1;
      if (lead < 0x80) {
        code = lead;
      } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        length = 2;
      } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        length = 3;
      } else {
        throw "unsupported UTF-8 sequence";
      }
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
      bytes[out++] = static_cast<char>(fromUnicode(code));
      i += length;
    }
  }

  static consteval unsigned char fromUnicode(char32_t code) {
    if (code < 0x80) return static_cast<unsigned char>(code);
    if (code >= 0x410 && code <= 0x44F) return static_cast<unsigned char>(code - 0x410 + 0xC0);
    if (code == 0x401) return 0xA8;   // Ё
    if (code == 0x451) return 0xB8;   // ё
    if (code == 0x2116) return 0xB9;  // №
    throw "character outside Windows-1251's Russian letters";
  }

  constexpr const char* c_str() const { return bytes; }
};
