#include "text.h"

#include <gtest/gtest.h>

#include <string>

TEST(Text, ValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"X=0.5 SN=1", true},
      {"Выход №", true},
      {"\xF0\x9F\x98\x80", true},   // U+1F600, four bytes
      {"\xEF\xBB\xBF", true},       // a byte order mark is a character like any other
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xE0\x80\x80", false},      // overlong zero
      {"\xC0\xAF", false},          // overlong '/'
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xD0", false},              // cut off
      {"\x80", false},              // a continuation byte alone
      {"\xCF\xF0\xE8", false},      // Windows-1251 text
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Text, ConvertsCp1251ToUtf8) {
  EXPECT_EQ(cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9"), "Привет №");
}

// A byte a single-byte code page leaves undefined costs one '?' and nothing
// else: the bytes after it (here 0xB8, ё, which looks like a UTF-8
// continuation byte) are characters of their own.
TEST(Text, UndefinedSingleByteCostsOneCharacter) {
  EXPECT_EQ(cp1251ToUtf8("\x98\xB8\xE0"), "?ёа");
  EXPECT_EQ(cp1251ToUtf8("\x98\x98\xA8"), "??Ё");
}

// A UTF-8 character the console's code page lacks is one '?', however many
// bytes it takes; a broken sequence too.
TEST(Text, UnconvertibleUtf8CostsOneCharacter) {
  EXPECT_EQ(utf8ToCp866("a€б"), "a?\xA1");
  EXPECT_EQ(utf8ToCp866("a😀б"), "a?\xA1");
  EXPECT_EQ(utf8ToCp866("a\xE2\x82б"), "a?\xA1");
}
