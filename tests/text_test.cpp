#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// UTF-16 is read with its byte order mark or without one, from the NUL bytes
// of its ASCII; a unit that makes no character costs one U+FFFD and the rest
// keeps its alignment.
TEST(Text, ReadsUtf16WithOrWithoutAByteOrderMark) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string bytes;
    bool utf16;
    bool bigEndian;
    std::string text;
  } cases[] = {
      {"little endian with a mark",
       "\xFF\xFE"
       "A\0\x16\x04\n\0"s,
       true, false, "AЖ\n"},
      {"big endian with a mark",
       "\xFE\xFF"
       "\0A\x04\x16\0\n"s,
       true, true, "AЖ\n"},
      {"little endian without",
       "X\0=\0"
       "1\0\x16\x04"s,
       true, false, "X=1Ж"},
      {"big endian without",
       "\0X\0=\0"
       "1\x04\x16"s,
       true, true, "X=1Ж"},
      {"a pair of surrogates",
       "\xFF\xFE"
       "\x3D\xD8\x00\xDE"
       "a\0"s,
       true, false, "😀a"},
      {"a lone high surrogate",
       "\xFF\xFE"
       "\x3D\xD8"
       "a\0b\0"s,
       true, false, "\uFFFDab"},
      {"a lone low surrogate",
       "a\0\x01\xDC"
       "b\0c\0"s,
       true, false, "a\uFFFDbc"},
      {"a last odd byte", "a\0b\0c"s, true, false, "ab\uFFFD"},
      {"UTF-8", "X=0.5 Выход"s, false, false, ""},
      {"a NUL or two in other text", "X=0\0.5 SN=1\0 SE=1 Y=1 1 2 3 4\n"s, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool bigEndian = !c.bigEndian;
    EXPECT_EQ(isUtf16(c.bytes, &bigEndian), c.utf16);
    if (!c.utf16) continue;
    EXPECT_EQ(bigEndian, c.bigEndian);
    EXPECT_EQ(utf16ToUtf8(c.bytes), c.text);
  }
}

// Names from outside that would command the terminal, or turn the text after
// them around to show a name as another, are shown as their bytes.
TEST(Text, PrintableTextEscapesControlsAndDirectionMarks) {
  EXPECT_EQ(printableText("Ali\u202Ecba"), "Ali\\xE2\\x80\\xAEcba");
  EXPECT_EQ(printableText("a\u2066b\u200Fc\u061Cd"),
            "a\\xE2\\x81\\xA6b\\xE2\\x80\\x8Fc\\xD8\\x9Cd");
  EXPECT_EQ(printableText("\x1B[2J\a"), "\\x1B[2J\\x07");
  EXPECT_EQ(printableText("Ёж — №5 «x» \u2014\u2026"), "Ёж — №5 «x» —…");
}

// A folder for one test's files, gone after it.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("serieslab_text_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::string bytes(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::filesystem::path folder_;
};

// Two names of one file are one file; two files with the same bytes are two.
TEST_F(TextFiles, FileIdentityIsTheFileNotItsName) {
  std::ofstream(path("a.txt")) << "same";
  std::ofstream(path("b.txt")) << "same";
  std::filesystem::create_directory(path("sub"));
  std::filesystem::create_hard_link(path("a.txt"), path("hard.txt"));
  FileIdentity a, other;
  ASSERT_TRUE(fileIdentity(path("a.txt"), &a));
  for (const char* name : {"hard.txt", "sub/../a.txt", "./a.txt"}) {
    ASSERT_TRUE(fileIdentity(path(name), &other)) << name;
    EXPECT_EQ(other, a) << name;
  }
  ASSERT_TRUE(fileIdentity(path("b.txt"), &other));
  EXPECT_NE(other, a);
  EXPECT_FALSE(fileIdentity(path("absent.txt"), &other));
}

// Only a regular file is opened to be read; the rest says what it is, and a
// FIFO with no writer is not waited for.
TEST_F(TextFiles, OpensRegularFilesOnly) {
  std::ofstream(path("a.txt")) << "text";
  std::string error;
  std::FILE* file = openRegularFile(path("a.txt"), &error);
  ASSERT_NE(file, nullptr) << error;
  char read[8] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 4u);
  std::fclose(file);
  EXPECT_EQ(openRegularFile(path(""), &error), nullptr);
  EXPECT_EQ(error, "это папка, а не файл");
  EXPECT_EQ(openRegularFile(path("absent.txt"), &error), nullptr);
  EXPECT_FALSE(error.empty());
#ifndef _WIN32
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(openRegularFile(path("fifo"), &error), nullptr);
  EXPECT_EQ(error, "это канал (FIFO), а не файл");
  EXPECT_EQ(openRegularFile("/dev/null", &error), nullptr);
  EXPECT_EQ(error, "это устройство, а не файл");
#endif
}

// A user's file is read whole up to its bound, across the reader's pieces;
// one byte more is too long, and what is not a regular file is not read.
TEST_F(TextFiles, ReadsRegularFilesWithinTheirBound) {
  const std::size_t bound = 200000;  // three of the reader's pieces and some
  const std::string full(bound, 'x');
  std::ofstream(path("full.txt"), std::ios::binary) << full;
  std::ofstream(path("over.txt"), std::ios::binary) << full << 'y';
  std::ofstream(path("empty.txt"), std::ios::binary);
  std::string bytes = "stale";
  std::string reason;
  EXPECT_EQ(readRegularFile(path("full.txt"), bound, &bytes, &reason), FileRead::Read);
  EXPECT_EQ(bytes, full);
  EXPECT_EQ(readRegularFile(path("over.txt"), bound, &bytes, &reason), FileRead::TooLong);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(readRegularFile(path("empty.txt"), bound, &bytes, &reason), FileRead::Read);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(readRegularFile(path(""), bound, &bytes, &reason), FileRead::NotOpened);
  EXPECT_EQ(reason, "это папка, а не файл");
  EXPECT_EQ(readRegularFile(path("absent.txt"), bound, &bytes, &reason), FileRead::NotOpened);
  EXPECT_FALSE(reason.empty());
}

// A file is replaced whole: the new bytes, the old permissions, nothing left
// beside it; where it cannot be written the old file stays as it was.
TEST_F(TextFiles, ReplacesFilesWhole) {
  std::string error;
  ASSERT_TRUE(replaceFile(path("new.csv"), "first", &error)) << error;
  EXPECT_EQ(bytes("new.csv"), "first");
  ASSERT_TRUE(replaceFile(path("new.csv"), std::string(100000, 'x'), &error)) << error;
  EXPECT_EQ(bytes("new.csv"), std::string(100000, 'x'));
  ASSERT_TRUE(replaceFile(path("new.csv"), "", &error)) << error;
  EXPECT_EQ(bytes("new.csv"), "");
#ifndef _WIN32
  std::filesystem::permissions(path("new.csv"), std::filesystem::perms(0640));
  ASSERT_TRUE(replaceFile(path("new.csv"), "again", &error)) << error;
  EXPECT_EQ(std::filesystem::status(path("new.csv")).permissions(), std::filesystem::perms(0640));
  std::filesystem::create_symlink(path("new.csv"), path("link.csv"));
  ASSERT_TRUE(replaceFile(path("link.csv"), "through", &error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.csv")));
  EXPECT_EQ(bytes("new.csv"), "through");
  EXPECT_TRUE(replaceFile("/dev/null", "to a device", &error)) << error;
#endif
  EXPECT_FALSE(replaceFile(path("absent/x.csv"), "x", &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::create_directory(path("folder.csv"));
  EXPECT_FALSE(replaceFile(path("folder.csv"), "x", &error));
  EXPECT_EQ(error, "это папка, а не файл");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2u + (std::filesystem::exists(path("link.csv")) ? 1 : 0));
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
