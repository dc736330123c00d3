// Names of students compared as people mean them.
#include "coursesite.h"

namespace {

// The code point of the UTF-8 sequence at text[*i], *i past it; a byte that
// starts none is itself.
char32_t nextCodePoint(std::string_view text, std::size_t* i) {
  const auto lead = static_cast<unsigned char>(text[(*i)++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t code = more == 3   ? lead & 0x07
                  : more == 2 ? lead & 0x0F
                  : more == 1 ? lead & 0x1F
                              : lead;
  for (; more > 0 && *i < text.size(); --more, ++*i) {
    const auto next = static_cast<unsigned char>(text[*i]);
    if ((next & 0xC0) != 0x80) return lead;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

void appendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char32_t lowered(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ё, Є, І, Ї and the rest of that row
  if (c == 0x490) return 0x491;                   // Ґ
  if (c == 0x451) return 0x435;                   // ё as е
  if (c == 0x2019 || c == 0x2BC || c == 0x60) return '\'';  // apostrophes of Ukrainian names
  return c;
}

}  // namespace

std::string comparableName(std::string_view name) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c = lowered(nextCodePoint(name, &i));
    if (c == 0x451) c = 0x435;  // Ё came down to ё above
    if (c == ' ' || c == '\t' || c == 0xA0 || c == '_') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    if (c >= 0x110000 || c > 0xFFFF) c = 0xFFFD;
    appendUtf8(c, &out);
  }
  return out;
}
