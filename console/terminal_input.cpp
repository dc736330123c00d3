// The terminal backend's key reader: bytes read from the terminal, decoded
// into keys (terminal_keys.cpp) and returned as events: a key in the
// console's codes, a typed character, a page request (PgUp and PgDn, which
// never reach the program), a resize, or the end of input. terminal.cpp acts
// on them.
#include <curses.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "terminal_backend.h"
#include "terminal_caps.h"
#include "terminal_keys.h"

namespace {

constexpr int kEscapeDelayMs = 25;     // a lone Esc: no byte follows within this time
constexpr int kSequenceDelayMs = 500;  // the rest of a sequence or character, split across reads
constexpr long long kBellIntervalMs = 200;  // the bell rings at most this often

struct KeyReader {
  std::string input;  // bytes read, decoded up to inputAt
  std::size_t inputAt = 0;
  std::vector<KeySequence> knownKeys;
  int escapeDelayMs = kEscapeDelayMs;
  bool inputEnded = false;                  // the terminal's input is gone for good
  long long lastBellMs = -kBellIntervalMs;  // when the bell last rang, monotonic
};

KeyReader reader;

enum class Wait { input, timeout, interrupted };

// Waits up to `timeoutMs` (-1: for ever) for the terminal's bytes and reads
// them into reader.input; a signal's wake-up ends the wait early.
Wait readInput(int timeoutMs) {
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
  const int ready = poll(waits, 2, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return Wait::interrupted;
    reader.inputEnded = true;
    return Wait::input;
  }
  if (ready == 0) return Wait::timeout;
  if (waits[1].revents != 0) {
    drainWakePipe();
    if (waits[0].revents == 0) return Wait::interrupted;
  }
  char bytes[4096];
  const ssize_t length = read(STDIN_FILENO, bytes, sizeof bytes);
  if (length > 0) {
    reader.input.erase(0, reader.inputAt);
    reader.inputAt = 0;
    reader.input.append(bytes, static_cast<std::size_t>(length));
  } else if (length == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The end of input, or the terminal gone (EIO after a hangup).
    reader.inputEnded = true;
  }
  return Wait::input;
}

// The event of a decoded key.
TerminalEvent eventOf(const TerminalInput& input) {
  switch (input.key) {
    case TerminalKey::escape:
      return {TerminalEvent::Kind::key, kKeyEscape};
    case TerminalKey::enter:
      return {TerminalEvent::Kind::key, kKeyEnter};
    case TerminalKey::backspace:
      return {TerminalEvent::Kind::key, kKeyBackspace};
    case TerminalKey::pageUp:
      return {TerminalEvent::Kind::page, 0, 0, -1};
    case TerminalKey::pageDown:
      return {TerminalEvent::Kind::page, 0, 0, 1};
    case TerminalKey::unknown:
      return {TerminalEvent::Kind::key, kKeyOther};
    case TerminalKey::character:
      break;
  }
  return {TerminalEvent::Kind::character, 0, input.character};
}

// The keys' sequences: the common ones and the terminal's own.
std::vector<KeySequence> knownKeySequences() {
  std::vector<KeySequence> known = commonKeySequences();
  for (auto [name, key] : {std::pair{"kpp", TerminalKey::pageUp},
                           {"knp", TerminalKey::pageDown},
                           {"kent", TerminalKey::enter}}) {
    const std::string bytes = terminalString(name);
    if (bytes.size() > 1 && bytes[0] == '\x1b') known.push_back({bytes, key});
  }
  return known;
}

int escapeDelay() {
  const char* setting = std::getenv("ESCDELAY");
  if (setting == nullptr || *setting == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(setting, &end, 10);
  return *end == '\0' && ms >= 0 && ms <= 10000 ? static_cast<int>(ms) : kEscapeDelayMs;
}

}  // namespace

void startKeyReader() {
  reader.inputEnded = false;
  reader.knownKeys = knownKeySequences();
  reader.escapeDelayMs = escapeDelay();
}

void stopKeyReader() {
  reader.input.clear();
  reader.inputAt = 0;
  reader.knownKeys.clear();
}

TerminalEvent readTerminalEvent() {
  bool settled = false;  // no more bytes came within the wait for the rest of a key
  for (;;) {
    if (terminalStopSignal() != 0) return {TerminalEvent::Kind::end};
    if (takeResizeRequest()) return {TerminalEvent::Kind::resize};

    const std::string_view held = std::string_view(reader.input).substr(reader.inputAt);
    if (!held.empty()) {
      const TerminalInput input =
          decodeTerminalInput(held, settled || reader.inputEnded, reader.knownKeys);
      if (input.length > 0) {
        reader.inputAt += input.length;
        return eventOf(input);
      }
    } else if (reader.inputEnded) {
      return {TerminalEvent::Kind::end};
    }
    // Nothing decoded yet: wait for bytes, for ever when none are held, else
    // only as long as the rest of a key may take to come.
    int timeoutMs = -1;
    if (!held.empty()) timeoutMs = held == "\x1b" ? reader.escapeDelayMs : kSequenceDelayMs;
    if (readInput(timeoutMs) == Wait::timeout) settled = true;
  }
}

// A paste far longer than an entry would ring once for every key it refuses.
void ringTerminalBell() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
  if (ms - reader.lastBellMs < kBellIntervalMs) return;
  reader.lastBellMs = ms;
  beep();
}
