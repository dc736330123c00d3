// Keys out of a terminal's bytes. A terminal sends most keys as one
// character, and the rest as escape sequences: ESC [ or ESC O, parameters,
// then a final byte; mouse reports and the brackets of a paste come the same
// way. A lone ESC is the Esc key. An ESC followed at once by more bytes is
// never Esc: it is a key the program does not know, and all of it is taken,
// so that none of it is read as typed text.
#include "terminal_keys.h"

#include <cwchar>

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBell = 0x07;

enum class Scan { complete, incomplete, broken };

struct Sequence {
  Scan scan;
  std::size_t length;  // complete: its length; broken: the bytes before the one that broke it
};

bool isParameter(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;  // parameter and intermediate bytes
}

bool isFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

// Parameters and a final byte from `from` on: the body of ESC [ and ESC O.
Sequence scanControl(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (isFinal(b)) return {Scan::complete, i + 1};
    if (!isParameter(b)) return {Scan::broken, i};
  }
  return {Scan::incomplete, 0};
}

// A string such as a title report: up to BEL or ESC \.
Sequence scanString(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == kBell) return {Scan::complete, i + 1};
    if (b != kEsc) continue;
    if (i + 1 == bytes.size()) return {Scan::incomplete, 0};
    if (bytes[i + 1] == '\\') return {Scan::complete, i + 2};
    return {Scan::broken, i};
  }
  return {Scan::incomplete, 0};
}

// The length of the character at `bytes` in the locale's encoding, with the
// character; 0 when it is cut short, -1 when the bytes are no character.
long characterAt(std::string_view bytes, wchar_t* character) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) {
    *character = first;
    return 1;
  }
  std::mbstate_t state{};
  const std::size_t length = std::mbrtowc(character, bytes.data(), bytes.size(), &state);
  if (length == static_cast<std::size_t>(-2)) return 0;
  if (length == static_cast<std::size_t>(-1) || length == 0) return -1;
  return static_cast<long>(length);
}

// What follows an ESC: bytes.size() >= 2.
Sequence scanEscape(std::string_view bytes) {
  const auto second = static_cast<unsigned char>(bytes[1]);
  switch (second) {
    case '[':
      // An old-style mouse report: ESC [ M and three raw bytes.
      if (bytes.size() >= 3 && bytes[2] == 'M')
        return bytes.size() >= 6 ? Sequence{Scan::complete, 6} : Sequence{Scan::incomplete, 0};
      return scanControl(bytes, 2);
    case 'O':
      return scanControl(bytes, 2);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return scanString(bytes, 2);
    case kEsc: {
      // Alt with a key that is itself a sequence, or Esc pressed twice at once.
      if (bytes.size() == 2) return {Scan::incomplete, 0};
      const Sequence rest = scanEscape(bytes.substr(1));
      if (rest.scan == Scan::incomplete) return rest;
      return {rest.scan, rest.length + 1};
    }
  }
  // Alt with a key: ESC and one character.
  wchar_t character;
  const long length = characterAt(bytes.substr(1), &character);
  if (length == 0) return {Scan::incomplete, 0};
  return {Scan::complete, 1 + static_cast<std::size_t>(length < 0 ? 1 : length)};
}

TerminalInput sequenceKey(std::string_view bytes, bool settled,
                          const std::vector<KeySequence>& known) {
  if (bytes.size() == 1)
    return settled ? TerminalInput{TerminalKey::escape, 0, 1}
                   : TerminalInput{TerminalKey::unknown, 0, 0};
  const Sequence sequence = scanEscape(bytes);
  switch (sequence.scan) {
    case Scan::incomplete:
      // Cut short for good: all that came of it is dropped.
      return {TerminalKey::unknown, 0, settled ? bytes.size() : 0};
    case Scan::broken:
      return {TerminalKey::unknown, 0, sequence.length};
    case Scan::complete:
      break;
  }
  const std::string_view taken = bytes.substr(0, sequence.length);
  for (const KeySequence& k : known)
    if (taken == k.bytes) return {k.key, 0, sequence.length};
  return {TerminalKey::unknown, 0, sequence.length};
}

}  // namespace

std::vector<KeySequence> commonKeySequences() {
  return {{"\x1b[5~", TerminalKey::pageUp},
          {"\x1b[6~", TerminalKey::pageDown},
          {"\x1bOM", TerminalKey::enter}};
}

TerminalInput decodeTerminalInput(std::string_view bytes, bool settled,
                                  const std::vector<KeySequence>& known) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  switch (first) {
    case kEsc:
      return sequenceKey(bytes, settled, known);
    case '\r':
    case '\n':
      return {TerminalKey::enter, 0, 1};
    case 0x7F:
    case '\b':
      return {TerminalKey::backspace, 0, 1};
  }
  wchar_t character = 0;
  const long length = characterAt(bytes, &character);
  if (length > 0) return {TerminalKey::character, character, static_cast<std::size_t>(length)};
  if (length == 0 && !settled) return {TerminalKey::unknown, 0, 0};
  return {TerminalKey::unknown, 0, 1};  // a byte that is no character here
}
