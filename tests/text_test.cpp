#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Text, WidthAndPaddingCountCharacters) {
  EXPECT_EQ(displayWidth(""), 0u);
  EXPECT_EQ(displayWidth("Выход №"), 7u);
  EXPECT_EQ(paddedToWidth("Ёж", 4), "Ёж  ");
  EXPECT_EQ(paddedToWidth("Ёжик", 3), "Ёжик");  // wider: as it is
}

// Sets an environment variable (nullptr: unsets it) for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) saved_ = old;
    had_ = old != nullptr;
    set(value);
  }
  ~ScopedVariable() { set(had_ ? saved_.c_str() : nullptr); }
  void set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value == nullptr ? "" : value);  // "" removes it there
#else
    if (value == nullptr)
      unsetenv(name_);
    else
      setenv(name_, value, 1);
#endif
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

// The user's NO_COLOR refuses colours whatever the stream; set but empty, it
// does not count.
TEST(Text, NoColourRefusesColours) {
  ScopedVariable noColour("NO_COLOR", "");
  EXPECT_TRUE(coloursWanted(stdout, ColourTest::userOnly));
  noColour.set("1");
  EXPECT_FALSE(coloursWanted(stdout, ColourTest::userOnly));
}

TEST(Text, LocaleNamesUtf8) {
  struct Case {
    const char* locale;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},       {"C", true},
      {"POSIX", true},  {"ru_RU.UTF-8", true},
      {"C.utf8", true}, {"ru_RU.KOI8-R", false},
      {"ru_RU", false},
  };
  ScopedVariable all("LC_ALL", nullptr), type("LC_CTYPE", nullptr), lang("LANG", nullptr);
  for (const Case& c : cases) {
    all.set(c.locale);
    EXPECT_EQ(localeNamesUtf8(), c.utf8) << c.locale;
  }
  // The first of them that is set and not empty counts.
  all.set("");
  type.set("ru_RU.CP1251");
  lang.set("ru_RU.UTF-8");
  EXPECT_FALSE(localeNamesUtf8());
}
