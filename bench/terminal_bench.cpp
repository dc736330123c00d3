// How fast the terminal backend takes keys: one key that changes nothing on
// the screen, and a paste of 100 000 characters into an entry. The real
// backend runs on a pseudo-terminal that stands in for the user's terminal;
// a thread reads and drops what the program sends it, another types.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console.h"
#include "frontend.h"

namespace {

constexpr int kPasteLength = 100000;

// The program's standard input and output on a pseudo-terminal of 80 x 60,
// with the terminal open on it, for as long as this lives.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size = {};
    size.ws_row = kScreenRows;
    size.ws_col = kScreenColumns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    drainer_ = std::thread([this] {
      char bytes[65536];
      while (read(master_, bytes, sizeof bytes) > 0) {
      }
    });
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string reason;
    if (!openTerminal(&reason)) {
      std::fprintf(stderr, "cannot open the pseudo-terminal: %s\n", reason.c_str());
      std::abort();
    }
    resetConsole();
    drawMainScreen();
    getKeyAfter("x");  // the first present draws the whole screen
  }

  ~PseudoTerminal() {
    closeTerminal();
    std::fflush(stdout);
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    close(slave_);  // the last of the terminal's side: the drainer's read ends
    drainer_.join();
    close(master_);
  }

  // Types bytes on the terminal's keyboard.
  void type(const std::string& bytes) const {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t written = write(master_, bytes.data() + at, bytes.size() - at);
      if (written <= 0) std::abort();
      at += static_cast<std::size_t>(written);
    }
  }

  int getKeyAfter(const std::string& bytes) const {
    type(bytes);
    return getKey();
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int savedIn_ = -1;
  int savedOut_ = -1;
  std::thread drainer_;
};

// A key the main screen ignores: the screen is presented unchanged and the
// key read, the cost of every key that changes nothing. With argument 1 each
// key is typed and read alone, and the time includes its trip through the
// pseudo-terminal; with 1000 the keys are typed ahead in batches, as in a
// paste, and the time is the program's alone.
void unchangedScreenKey(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  PseudoTerminal terminal;
  int typedAhead = 0;
  for (auto _ : state) {
    if (batch == 1) {
      benchmark::DoNotOptimize(terminal.getKeyAfter("x"));
      continue;
    }
    if (typedAhead == 0) {
      state.PauseTiming();
      terminal.type(std::string(batch, 'x'));
      typedAhead = batch;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(getKey());
    --typedAhead;
  }
  while (typedAhead-- > 0) getKey();
  state.SetLabel("goal: under 20 us a key");
}
BENCHMARK(unchangedScreenKey)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 100 000 characters pasted at the search prompt, and Enter: the entry keeps
// 99 of them and refuses the rest; the time until the entry is read back.
void longPaste(benchmark::State& state) {
  PseudoTerminal terminal;
  const std::string paste = std::string(kPasteLength, 'q') + "\r";
  for (auto _ : state) {
    resetConsole();
    drawMainScreen();
    std::thread typist([&] { terminal.type(paste); });
    char entry[kEntryCapacity];
    benchmark::DoNotOptimize(conScanf("%s", entry));
    typist.join();
  }
  state.SetLabel("goal: under 1 s");
}
BENCHMARK(longPaste)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
