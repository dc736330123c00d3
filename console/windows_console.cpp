#include <windows.h>

#include "console.h"

bool openTerminal(std::string* reason) {
  *reason = "not yet";
  return false;
}
void closeTerminal() {}
int terminalStopSignal() {
  return 0;
}
