// The parts of the terminal backend and what they offer each other; private
// to console/. terminal.cpp draws the screen and opens and closes the
// terminal, terminal_input.cpp reads keys, terminal_signals.cpp handles the
// signals that arrive while the terminal is open.
#pragma once

#include <string>

// --- terminal.cpp, for the key reader.

// Takes the terminal's new size and shows the view again.
void applyTerminalResize();
// Moves the view a page up (direction -1) or down (1), where the terminal
// shows only part of the screen.
void pageTerminalView(int direction);
// The console's code for a typed character of the locale.
int terminalCharacterKey(wchar_t character);

// --- terminal_input.cpp.

// Gets ready to read keys: the terminal's own key sequences and the Esc
// delay. After curses has opened the terminal.
void startKeyReader();
// Forgets the keys read and not yet taken.
void stopKeyReader();
// Blocks for one key; kKeyEndOfInput when the input ends or a stop signal came.
int readTerminalKey();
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
