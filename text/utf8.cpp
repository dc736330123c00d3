// The one UTF-8 validator, shared by everything that reads or writes text,
// text made safe to show in a message, and UTF-16 read into UTF-8 (the same
// on every platform, so that a broken file reads the same everywhere).
#include <algorithm>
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

// Control characters: C0, DEL, and C1 (U+0080 to U+009F, C2 80 to C2 9F);
// and the marks that turn the direction of the text after them (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), with which a name
// could show itself as another.
bool isControl(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  const auto second = static_cast<unsigned char>(character[1]);
  if (character.size() == 2)
    return (lead == 0xC2 && second < 0xA0) || (lead == 0xD8 && second == 0x9C);
  if (character.size() != 3 || lead != 0xE2) return false;
  const auto third = static_cast<unsigned char>(character[2]);
  return (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

void appendUtf8(std::string* text, char32_t code) {
  if (code < 0x80) {
    *text += static_cast<char>(code);
  } else if (code < 0x800) {
    *text += static_cast<char>(0xC0 | code >> 6);
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *text += static_cast<char>(0xE0 | code >> 12);
    *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *text += static_cast<char>(0xF0 | code >> 18);
    *text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// How many first bytes of text without a byte order mark tell whether it is
// UTF-16; and how many of its units, at least, must have a NUL byte: one in
// four, where ASCII is no more than the digits, blanks, separators and line
// ends among Russian words.
constexpr std::size_t kUtf16Sample = 512;
constexpr std::size_t kUtf16NulShare = 4;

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

bool isUtf16(std::string_view bytes, bool* bigEndian) {
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
    *bigEndian = bytes[0] == '\xFE';
    return true;
  }
  const std::size_t units = std::min(bytes.size(), kUtf16Sample) / 2;
  std::size_t nul[2] = {};  // at the even bytes, at the odd ones
  for (std::size_t i = 0; i < 2 * units; ++i)
    if (bytes[i] == '\0') ++nul[i % 2];
  for (int side = 0; side < 2; ++side) {
    if (nul[1 - side] == 0 && units > 0 && nul[side] * kUtf16NulShare >= units) {
      *bigEndian = side == 0;  // big endian has the high byte first
      return true;
    }
  }
  *bigEndian = false;
  return false;
}

std::string utf16ToUtf8(std::string_view bytes) {
  bool bigEndian = false;
  isUtf16(bytes, &bigEndian);
  const auto unitAt = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? first << 8 | second : second << 8 | first;
  };
  std::size_t i = 0;
  if (bytes.size() >= 2 && unitAt(0) == 0xFEFF) i = 2;
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  constexpr char32_t kReplacement = 0xFFFD;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(&text, 0x10000 + ((unit - 0xD800) << 10 | (low - 0xDC00)));
        i += 2;
        continue;
      }
    }
    appendUtf8(&text, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  if (i < bytes.size()) appendUtf8(&text, kReplacement);
  return text;
}

std::string shown(std::string_view word) {
  std::string text = "'";
  text += printableText(word);
  text += '\'';
  return text;
}

std::string markupEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
