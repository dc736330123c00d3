// Code pages 866 and 1251 to and from UTF-8, through iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "text.h"

namespace {

// How much of the input an unconvertible character takes: one byte in a
// single-byte code page; in UTF-8 its lead byte and the continuation bytes
// after it.
enum class Unit { byte, utf8Character };

std::string convert(const char* to, const char* from, const std::string& input, Unit unit) {
  // ASCII is the same bytes in UTF-8 and both code pages. Most texts are
  // ASCII, and opening a conversion costs more than converting a short text.
  if (std::all_of(input.begin(), input.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return input;
  std::string output;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : input) output.push_back(static_cast<unsigned char>(c) < 128 ? c : '?');
    return output;
  }
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  // One call per 64 KiB, not per 256 bytes; no more than a short input needs.
  std::string buffer(std::min<std::size_t>(1 << 16, 4 * input.size() + 16), '\0');
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An unconvertible or cut-off character: one '?' for it, then go on.
      output.push_back('?');
      ++in;
      --inLeft;
      if (unit == Unit::utf8Character)
        while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) ++in, --inLeft;
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return output;
}

}  // namespace

std::string cp866ToUtf8(const std::string& bytes) {
  return convert("UTF-8", "CP866", bytes, Unit::byte);
}

std::string utf8ToCp866(const std::string& text) {
  return convert("CP866", "UTF-8", text, Unit::utf8Character);
}

std::string cp1251ToUtf8(const std::string& bytes) {
  return convert("UTF-8", "CP1251", bytes, Unit::byte);
}

std::string utf8ToCp1251(const std::string& text) {
  return convert("CP1251", "UTF-8", text, Unit::utf8Character);
}
