// The entry point: the command-line mode when there are arguments, else the
// interactive program.
#include <cstdio>

#include "frontend.h"
#include "frontend_internal.h"

int runSerieslab(int argc, char** argv) {
  if (argc > 1) return runCommandLine(argc, argv);
  std::fprintf(stderr,
               "serieslab: the interactive program is not built yet; "
               "see 'serieslab --help' for the command-line mode\n");
  return 2;
}
