/*
 * Hands the arguments to runSerieslab, whose result becomes the exit status.
 */
#include "frontend.h"

int main(int argc, char** argv) {
  return runSerieslab(argc, argv);
}
