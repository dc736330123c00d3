/*
 * Passes the raw arguments to runSerieslab, whose result becomes the exit status.
 */
#include "cli.h"

int main(int argc, char** argv) {
  return runSerieslab(argc, argv);
}
