// The encoding of a student's output: UTF-8, UTF-16 as PowerShell writes it,
// or the Windows or DOS Russian code page, told apart by which one reads as
// Russian letters.
#include "check.h"
#include "text.h"

namespace {

constexpr std::size_t kEncodingSample = 1 << 16;  // bytes that decide the code page

// Russian letters А..я in a UTF-8 text: the right code page turns Russian text
// into letters, the wrong one mostly into box drawing and punctuation.
int russianLetters(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = text[i], d = text[i + 1];
    if ((c == 0xD0 && d >= 0x90 && d <= 0xBF) || (c == 0xD1 && d >= 0x80 && d <= 0x8F)) ++count;
  }
  return count;
}

}  // namespace

const char* encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "utf-8";
    case TextEncoding::Windows1251:
      return "windows-1251";
    case TextEncoding::Cp866:
      return "cp866";
    case TextEncoding::Utf16:
      return "utf-16";
  }
  return "utf-8";
}

std::string decodeStudentText(const std::string& bytes, TextEncoding* encoding) {
  if (bool bigEndian = false; isUtf16(bytes, &bigEndian)) {
    *encoding = TextEncoding::Utf16;
    return utf16ToUtf8(bytes);
  }
  if (isValidUtf8(bytes)) {
    *encoding = TextEncoding::Utf8;
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  }
  // The code page is decided once, from a sample, and the text converted once.
  const std::string sample = bytes.substr(0, kEncodingSample);
  if (russianLetters(cp866ToUtf8(sample)) > russianLetters(cp1251ToUtf8(sample))) {
    *encoding = TextEncoding::Cp866;
    return cp866ToUtf8(bytes);
  }
  *encoding = TextEncoding::Windows1251;
  return cp1251ToUtf8(bytes);
}
