// The terminal backend's signals. Handlers only record what happened and wake
// the key reader through a pipe; the key reader and the program act on it. A
// signal that would end the process puts the terminal back first, from
// strings prepared in advance, as nothing may be built inside a handler.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "terminal_backend.h"

namespace {

// Recorded; the key reader reports end of input and the program closes the
// terminal and ends with 128 + the signal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Every other signal whose default ends the process: the terminal is put back
// at once, in the handler, and the process dies of the signal as it would have.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGFPE,    SIGILL,  SIGABRT, SIGQUIT, SIGTRAP,
                                 SIGSYS,  SIGPIPE,   SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                 SIGPROF, SIGVTALRM, SIGSTKFLT, SIGPOLL, SIGPWR};
// Where the process was started with one of these ignored, it stays ignored;
// these are never ignored, as they come from the program's own faults.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the signal handling has set up, so that one teardown undoes exactly that.
struct SignalState {
  bool handlersInstalled = false;
  int wakePipe[2] = {-1, -1};  // signal handlers write a byte here to wake the key reader

  // Set by the handlers.
  volatile sig_atomic_t stopSignal = 0;
  volatile sig_atomic_t resizePending = 0;

  // For the fatal-signal handler.
  char restoreBytes[256] = {};  // the terminal's "back to normal" strings
  std::size_t restoreLength = 0;
  termios startModes = {};
  bool haveStartModes = false;

  struct sigaction previousAction[NSIG] = {};
};

SignalState signals;

void wakeKeyReader() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(signals.wakePipe[1], &byte, 1);
  errno = saved;
}

void recordStop(int signal) {
  if (signals.stopSignal == 0) signals.stopSignal = signal;
  wakeKeyReader();
}

void recordResize(int) {
  signals.resizePending = 1;
  wakeKeyReader();
}

// The part of the teardown that is safe inside a signal handler: the
// terminal's screen and modes back as they were found.
void restoreTerminalNow() {
  if (signals.restoreLength > 0) {
    [[maybe_unused]] const ssize_t ignored =
        write(STDOUT_FILENO, signals.restoreBytes, signals.restoreLength);
  }
  if (signals.haveStartModes) tcsetattr(STDOUT_FILENO, TCSADRAIN, &signals.startModes);
}

// Puts the terminal back the way it was found, then dies of the same signal.
void restoreAndDie(int signal) {
  restoreTerminalNow();
  raise(signal);  // the handler was reset on entry: this one is fatal
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, &signals.previousAction[signal]);
}

bool isFaultSignal(int signal) {
  return std::find(std::begin(kFaultSignals), std::end(kFaultSignals), signal) !=
         std::end(kFaultSignals);
}

// Every signal whose default would end the process with the terminal in the
// program's modes: the stop signals, the fatal ones and the real-time ones.
template <typename F>
void forEachEndingSignal(F f) {
  for (int signal : kStopSignals) f(signal);
  for (int signal : kFatalSignals) f(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) f(signal);
}

bool isStopSignal(int signal) {
  return std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) !=
         std::end(kStopSignals);
}

void installHandlers() {
  // Installed before curses starts, so curses keeps its own hands off them.
  forEachEndingSignal([](int signal) {
    if (isStopSignal(signal))
      // No SA_RESTART: a wait that the key reader is in must return, so it sees the stop.
      handle(signal, recordStop, 0);
    else
      handle(signal, restoreAndDie, SA_RESETHAND | SA_NODEFER);
    // One that whoever started the program ignores (nohup) stays ignored.
    if (signals.previousAction[signal].sa_handler == SIG_IGN && !isFaultSignal(signal))
      sigaction(signal, &signals.previousAction[signal], nullptr);
  });
  handle(SIGWINCH, recordResize, SA_RESTART);
  signals.handlersInstalled = true;
}

void removeHandlers() {
  forEachEndingSignal(
      [](int signal) { sigaction(signal, &signals.previousAction[signal], nullptr); });
  sigaction(SIGWINCH, &signals.previousAction[SIGWINCH], nullptr);
  signals.handlersInstalled = false;
}

}  // namespace

void clearTerminalSignals() {
  signals.stopSignal = 0;
  signals.resizePending = 0;
}

bool startTerminalSignals(std::string* reason) {
  signals.haveStartModes = tcgetattr(STDOUT_FILENO, &signals.startModes) == 0;
  if (pipe2(signals.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    *reason = std::string("не удаётся подготовить чтение клавиш: ") + std::strerror(errno);
    return false;
  }
  installHandlers();
  return true;
}

void setTerminalRestoreBytes(const std::string& bytes) {
  if (bytes.size() > sizeof signals.restoreBytes) return;
  std::memcpy(signals.restoreBytes, bytes.data(), bytes.size());
  signals.restoreLength = bytes.size();
}

void stopTerminalSignals() {
  signals.restoreLength = 0;
  if (signals.handlersInstalled) removeHandlers();
  for (int& end : signals.wakePipe) {
    if (end >= 0) close(end);
    end = -1;
  }
}

int wakeDescriptor() {
  return signals.wakePipe[0];
}

void drainWakePipe() {
  char bytes[64];
  while (read(signals.wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool takeResizeRequest() {
  if (signals.resizePending == 0) return false;
  signals.resizePending = 0;
  return true;
}

int terminalStopSignal() {
  return signals.stopSignal;
}
