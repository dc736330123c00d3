// Terminfo strings of the terminal that curses has opened.
#include "terminal_caps.h"

#include <curses.h>
#include <term.h>

namespace {

// tputs hands its callback only a character, so the destination string goes through here; set only
// during that call.
std::string* collected = nullptr;

int collect(int c) {
  collected->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

std::string terminalString(const char* name, int parameter) {
  std::string bytes;
  const char* capability = tigetstr(name);
  // Null means the capability is absent, -1 that the name is no string capability.
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return bytes;
  if (parameter >= 0) capability = tiparm(capability, parameter);
  if (capability == nullptr) return bytes;
  collected = &bytes;
  tputs(capability, 1, collect);
  collected = nullptr;
  return bytes;
}

bool wrapsEagerly() {
  // tigetflag can also return -1, which both comparisons count as absent.
  return tigetflag("am") > 0 && tigetflag("xenl") <= 0;
}
