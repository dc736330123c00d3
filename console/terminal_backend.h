// The parts of the terminal backend and what they offer it; private to
// console/. terminal.cpp draws the screen, opens and closes the terminal and
// acts on the key reader's events; terminal_input.cpp reads keys and calls
// nothing of terminal.cpp; terminal_signals.cpp handles the signals that
// arrive while the terminal is open.
#pragma once

#include <string>

// --- terminal_input.cpp.

// What the key reader has for the terminal: a key in the console's codes
// (kKeyEscape, kKeyEnter, kKeyBackspace, kKeyOther), a character of the
// locale typed, a page request (direction -1 up, 1 down), a resize of the
// terminal, or the end of input (gone, or a stop signal came).
struct TerminalEvent {
  enum class Kind { key, character, page, resize, end };
  Kind kind;
  int key = 0;
  wchar_t character = 0;
  int direction = 0;
};

// Gets ready to read keys: the terminal's own key sequences and the Esc
// delay. After curses has opened the terminal.
void startKeyReader();
// Forgets the keys read and not yet taken.
void stopKeyReader();
// Blocks for the next event.
TerminalEvent readTerminalEvent();
// Rings the bell, no more often than a person can hear.
void ringTerminalBell();

// --- terminal_signals.cpp.

// Forgets the signals of an earlier opening.
void clearTerminalSignals();
// Records the terminal's modes, opens the pipe that wakes the key reader and
// installs the handlers. False, with *reason for the user, without the pipe.
bool startTerminalSignals(std::string* reason);
// The terminal's "back to normal" strings, for a fatal signal's handler.
void setTerminalRestoreBytes(const std::string& bytes);
// Undoes whatever startTerminalSignals did; the stop signal stays recorded.
void stopTerminalSignals();
// The end of the wake-up pipe to wait on, and emptying it once woken.
int wakeDescriptor();
void drainWakePipe();
// Whether the terminal was resized since the last call.
bool takeResizeRequest();
