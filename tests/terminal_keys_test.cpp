/*
 * Feeds byte strings to decodeTerminalInput and checks which key comes first and how many bytes it
 * takes. Each case also says whether the input is settled, that is, whether an unfinished sequence
 * must be decided now or may wait for more bytes. The table of known sequences is passed in by the
 * caller, so a terminal's own can be added to the common ones.
 */
#include "terminal_keys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Case {
  const char* name;
  std::string bytes;
  bool settled;
  TerminalKey key;
  std::size_t length;  // 0: waits for more
  wchar_t character = 0;
};

class TerminalKeysTest : public ::testing::Test {
 protected:
  // LC_CTYPE belongs to the whole process, so TearDown puts back "C", the locale a program starts
  // in. Where the system lacks C.UTF-8 the tests fail here and not later on the Cyrillic cases.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(TerminalKeysTest, DecodesTheFirstKeyOfTheBytes) {
  using enum TerminalKey;
  // A lone "\x1b" appears twice: unsettled it takes 0 bytes, settled it is Esc and takes 1. Some
  // literals are split because a hex escape swallows every hex digit after it: "\x80a" would be
  // one number, not a byte and a letter.
  const Case cases[] = {
      {"digit", "1x", false, character, 1, L'1'},
      {"Cyrillic", "\xD0\xB6!", false, character, 2, L'ж'},
      {"Cyrillic cut short", "\xD0", false, unknown, 0},
      {"Cyrillic cut short for good", "\xD0", true, unknown, 1},
      {"Windows-1251 byte", "\xF1\xE8", false, unknown, 1},
      {"stray continuation byte",
       "\x80"
       "a",
       false, unknown, 1},
      {"Enter", "\r", false, enter, 1},
      {"Backspace", "\x7f", false, backspace, 1},
      {"control byte", "\x01", false, character, 1, 1},
      {"lone Esc, not yet settled", "\x1b", false, unknown, 0},
      {"lone Esc", "\x1b", true, escape, 1},
      {"PgUp", "\x1b[5~1", false, pageUp, 4},
      {"PgDn", "\x1b[6~", false, pageDown, 4},
      {"keypad Enter", "\x1bOM", false, enter, 3},
      {"arrow", "\x1b[A", false, unknown, 3},
      {"unknown sequence", "\x1b[25~x", false, unknown, 5},
      {"modified F5", "\x1b[15;5~", false, unknown, 7},
      {"split sequence waits", "\x1b[", false, unknown, 0},
      {"split sequence waits on", "\x1b[15", false, unknown, 0},
      {"sequence cut short for good", "\x1b[15", true, unknown, 4},
      {"sequence broken by Enter", "\x1b[1\r", false, unknown, 3},
      {"Alt+digit",
       "\x1b"
       "1x",
       false, unknown, 2},
      {"Alt+Cyrillic", "\x1b\xD0\xB6", false, unknown, 3},
      {"Alt+arrow", "\x1b\x1b[A", false, unknown, 4},
      {"Esc twice", "\x1b\x1b", true, unknown, 2},
      {"old mouse report", "\x1b[M !!x", false, unknown, 6},
      {"old mouse report cut short", "\x1b[M !", false, unknown, 0},
      {"SGR mouse report", "\x1b[<0;10;5M", false, unknown, 10},
      {"paste opens", "\x1b[200~xy", false, unknown, 6},
      {"title report", "\x1b]l title\x1b\\z", false, unknown, 11},
      {"title report ended by BEL", "\x1b]0;t\x07", false, unknown, 6},
  };
  const std::vector<KeySequence> known = commonKeySequences();
  for (const Case& c : cases) {
    const TerminalInput input = decodeTerminalInput(c.bytes, c.settled, known);
    EXPECT_EQ(input.length, c.length) << c.name;
    // With nothing consumed there is no key yet, so the key in such a case is only a filler.
    if (c.length == 0) continue;
    EXPECT_EQ(input.key, c.key) << c.name;
    if (c.key == TerminalKey::character) {
      EXPECT_EQ(input.character, c.character) << c.name;
    }
  }
}

TEST_F(TerminalKeysTest, TakesTheTerminalsOwnSequences) {
  std::vector<KeySequence> known = commonKeySequences();
  // Once listed, the sequence yields its key and is consumed whole: Esc, the bracket and V make 3
  // bytes.
  known.push_back({"\x1b[V", TerminalKey::pageUp});
  const TerminalInput input = decodeTerminalInput("\x1b[V", false, known);
  EXPECT_EQ(input.key, TerminalKey::pageUp);
  EXPECT_EQ(input.length, 3u);
}

}  // namespace
