# Writes the text of `serieslab --help` from the manual page's source, so the
# two cannot drift: the line under the first heading, then each section that
# the comment "; in --help: Title" marks, under "Title:", as plain text. Markup
# goes (*bold*, _italics_, a trailing ++), a tab becomes four blanks, and each
# paragraph is one line, which the program wraps at the terminal's width: the
# lines of one depth join up to a blank line, a change of depth or a line
# ending in ++ (a line break of its own, as in the synopsis). A line that stood
# alone in the source (a synopsis or a command's line) starts with a vertical
# tab: its continuation lines hang, indented further.
#   cmake -DSOURCE=doc/serieslab.1.scd -DOUTPUT=help_text.h -P help_text.cmake
# OUTPUT is a C++ header defining kHelpText.
cmake_minimum_required(VERSION 3.25)

file(READ "${SOURCE}" source)
# CMake lists split at ';' and treat brackets specially: keep them out of the way.
string(REPLACE ";" "<semicolon>" source "${source}")
string(REPLACE "[" "<open>" source "${source}")
string(REPLACE "]" "<close>" source "${source}")
string(REPLACE "\n" ";" lines "${source}")

# The mark of a paragraph whose continuation lines hang.
string(ASCII 11 hanging)

# Plain text of one line of scdoc markup.
function(plainText line result)
  string(REGEX REPLACE "\\+\\+$" "" line "${line}")
  string(REPLACE "\\*" "<star>" line "${line}")
  string(REPLACE "\\_" "<underscore>" line "${line}")
  # An underscore between two letters or digits (NO_COLOR) is a character.
  foreach(pass 1 2)
    string(REGEX REPLACE "([A-Za-z0-9])_([A-Za-z0-9])" "\\1<underscore>\\2" line "${line}")
  endforeach()
  string(REPLACE "*" "" line "${line}")
  string(REPLACE "_" "" line "${line}")
  string(REPLACE "<star>" "*" line "${line}")
  string(REPLACE "<underscore>" "_" line "${line}")
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  set(${result} "${line}" PARENT_SCOPE)
endfunction()

set(help "")
set(section "")
set(nameSection OFF)  # the current section is the first, whose line names the program
set(marked "")       # the title under which the next heading's section goes into the help
set(included OFF)    # the current section goes into the help
set(blank OFF)       # a blank line is pending
set(fresh OFF)       # nothing written yet under the current heading
set(open "")         # the paragraph being joined: its depth, or empty
set(paragraph "")    # its text so far
set(joined OFF)      # it has more than one line of the source

# Writes the paragraph being joined, if any.
macro(endParagraph)
  if(NOT open STREQUAL "")
    string(REPEAT "    " ${open} indent)
    if(joined)
      string(APPEND help "  ${indent}${paragraph}\n")
    else()
      string(APPEND help "${hanging}  ${indent}${paragraph}\n")
    endif()
    set(open "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^<semicolon>")
    if(line MATCHES "^<semicolon> in --help: (.+)$")
      set(marked "${CMAKE_MATCH_1}")
    endif()
    continue()
  endif()
  if(line MATCHES "^# (.*)$")
    endParagraph()
    if(section STREQUAL "")
      set(nameSection ON)
    else()
      set(nameSection OFF)
    endif()
    set(section "${CMAKE_MATCH_1}")
    set(included OFF)
    if(NOT marked STREQUAL "")
      set(included ON)
      string(APPEND help "\n${marked}:\n")
      set(marked "")
      set(blank OFF)
      set(fresh ON)
    endif()
    continue()
  endif()
  if(nameSection AND NOT line STREQUAL "" AND help STREQUAL "")
    plainText("${line}" text)
    set(help "${text}\n")
    continue()
  endif()
  if(NOT included)
    continue()
  endif()
  if(line STREQUAL "")
    endParagraph()
    if(NOT fresh)
      set(blank ON)
    endif()
    continue()
  endif()
  set(fresh OFF)
  set(depth 0)
  while(line MATCHES "^\t(.*)$")
    set(line "${CMAKE_MATCH_1}")
    math(EXPR depth "${depth} + 1")
  endwhile()
  set(hardBreak OFF)
  if(line MATCHES "\\+\\+$")
    set(hardBreak ON)
  endif()
  plainText("${line}" text)
  if(NOT open STREQUAL "${depth}")
    endParagraph()
  endif()
  if(blank)
    string(APPEND help "\n")
    set(blank OFF)
  endif()
  if(open STREQUAL "")
    set(open ${depth})
    set(paragraph "${text}")
    set(joined OFF)
  else()
    string(APPEND paragraph " ${text}")
    set(joined ON)
  endif()
  if(hardBreak)
    endParagraph()
  endif()
endforeach()
endParagraph()

if(help STREQUAL "")
  message(FATAL_ERROR "${SOURCE}: no name line under the first heading for the --help text")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// Made by doc/help_text.cmake from doc/serieslab.1.scd: edit that file.
#pragma once

inline constexpr const char kHelpText[] = R\"serieslab_help(@help@)serieslab_help\";
")
