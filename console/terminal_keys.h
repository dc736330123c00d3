// Keys out of the bytes a terminal sends: characters in the locale's
// encoding, control bytes, escape sequences and a lone Esc. Kept apart from
// the curses backend so that the rules can be tested on plain bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TerminalKey {
  character,  // a character of the locale, or a control byte, in `character`
  escape,     // Esc on its own
  enter,
  backspace,
  pageUp,
  pageDown,
  unknown,  // a key the program does not know: a sequence, Alt+key, a byte that is no character
};

struct TerminalInput {
  TerminalKey key;
  wchar_t character;   // for TerminalKey::character
  std::size_t length;  // bytes taken; 0 when the key is not complete yet
};

// A sequence the terminal sends for a key the program uses.
struct KeySequence {
  std::string bytes;
  TerminalKey key;
};

// The sequences of PgUp, PgDn and the keypad's Enter on common terminals;
// the backend adds what the terminal's own description says.
std::vector<KeySequence> commonKeySequences();

// Decodes the first key of `bytes` (not empty). `settled` says that no more
// bytes will come soon: the terminal has been quiet for a while, or its input
// has ended. Until then an Esc, a sequence or a character cut short asks for
// more (length 0); once settled, a lone Esc is Esc and anything else cut short
// is an unknown key.
TerminalInput decodeTerminalInput(std::string_view bytes, bool settled,
                                  const std::vector<KeySequence>& known);
