// The one UTF-8 validator, shared by everything that reads or writes text,
// and text made safe to show in a message.
#include <cstdio>

#include "text.h"

namespace {

// The length of the well-formed character at bytes[i], or 0 where there is none.
std::size_t characterLength(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t extra = 0;
  char32_t code = lead;
  if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0;  // a continuation byte without a lead, or C0, C1, F5..FF
  }
  if (bytes.size() - i - 1 < extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
      (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
    return 0;  // overlong, a surrogate, or past the last code point
  return 1 + extra;
}

// Control characters: C0, DEL, and C1 (U+0080 to U+009F, C2 80 to C2 9F).
bool isControl(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = characterLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string printableText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = characterLength(bytes, i);
    if (length > 0 && !isControl(bytes.substr(i, length))) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    // One byte at a time, each as \xHH.
    for (std::size_t end = i + (length > 0 ? length : 1); i < end; ++i) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
      text += escaped;
    }
  }
  return text;
}
