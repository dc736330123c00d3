// What the program says about itself: the --help text, made at build time
// from the manual page's source (doc/serieslab.1.scd), and the version with
// the commit it was built from.
#include <string>

#include "build_commit.h"
#include "cli_internal.h"
#include "help_text.h"

#ifndef SERIESLAB_VERSION
#define SERIESLAB_VERSION "0"
#endif

const char* helpText() {
  return kHelpText;
}

std::string versionText() {
  std::string text = "serieslab " SERIESLAB_VERSION;
  if (*SERIESLAB_COMMIT != '\0') text += " (коммит " SERIESLAB_COMMIT ")";
  return text + "\n";
}
