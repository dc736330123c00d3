// The entry point: the command-line mode when there are arguments, else the
// interactive program on the user's terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "cli.h"
#include "frontend.h"
#include "cli_internal.h"
#include "text.h"

namespace {

int runInteractive() {
  if (!standardStreamsAreTerminal()) {
    std::fprintf(stderr,
                 "serieslab: the interactive program needs a terminal; "
                 "see 'serieslab --help' for the command-line mode\n");
    return 2;
  }
  std::string reason;
  if (!openTerminal(&reason)) {
    std::fprintf(stderr,
                 "serieslab: cannot open the terminal: %s; "
                 "see 'serieslab --help' for the command-line mode\n",
                 reason.c_str());
    return 2;
  }
  const int status = mainLoop();
  closeTerminal();
  const int stop = terminalStopSignal();
  return stop != 0 ? 128 + stop : status;
}

}  // namespace

int runSerieslab(int argc, char** argv) {
  if (argc > 1) {
    // Arguments in UTF-8 on every platform, as the rest of the program speaks.
    std::vector<std::string> arguments = programArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    return runCommandLine(static_cast<int>(pointers.size()), pointers.data());
  }
  return runInteractive();
}
