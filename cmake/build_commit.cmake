# Writes the header that names the commit the program is built from, for
# `serieslab --version`. Runs at every build, and rewrites the header only when
# the commit changes, so only the one file that includes it is compiled again.
#   cmake -DSOURCE_DIR=... -DOUTPUT=build_commit.h -P build_commit.cmake
# Outside a git checkout (a source archive) the commit is empty; so it is in a
# source tree that merely lies inside someone else's checkout.
cmake_minimum_required(VERSION 3.25)

set(commit "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(NOT failed AND EXISTS "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE status_failed ERROR_QUIET)
    if(failed)
      set(commit "")
    elseif(NOT status_failed AND NOT changes STREQUAL "")
      string(APPEND commit ", с изменениями")
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// Made at build time by cmake/build_commit.cmake.
#pragma once

// The commit the program was built from (\", с изменениями\" added when files
// differed from it), or \"\" outside a git checkout.
#define SERIESLAB_COMMIT \"@commit@\"
")
