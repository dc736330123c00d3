// The program's entry point: the command-line modes (table, search, list,
// terms, plot, check and the group's check), or the interactive screen
// program when there are no arguments. The command line parses the
// arguments and prints; of the environment it reads SERIESLAB_CC and
// SERIESLAB_CXX, the compilers of students' programs, and the temporary
// folder it names (TMPDIR and the like), where a downloaded assignment's
// answers are written.
#pragma once

// Returns the exit status.
int runSerieslab(int argc, char** argv);
