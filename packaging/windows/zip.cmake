# Packs the Windows program for students: serieslab-VERSION-windows.zip holding
# serieslab-VERSION/serieslab.exe, serieslab-VERSION/serieslab.html (the web
# page in one file, which opens from the disk) and serieslab-VERSION/README.txt,
# the text for students. The text is kept as UTF-8 with Unix line ends; the zip gets it
# with a byte order mark and CR LF line ends, which every Notepad shows right.
#   cmake -DEXE=build-windows/serieslab.exe -DPAGE=build-web/site/serieslab.html
#         -DTEXT=README.txt -DVERSION=1.0.0 -DOUTPUT_DIR=dir
#         [-DSTRIP=x86_64-w64-mingw32-strip] -P zip.cmake
# With STRIP the program goes into the zip stripped. Without EXE or PAGE (no
# Windows or web build yet) it says so and makes nothing: the text sends
# students to both.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${EXE}")
  message(STATUS "No Windows zip: ${EXE} is missing (make windows builds it)")
  return()
endif()
if(NOT EXISTS "${PAGE}")
  message(STATUS "No Windows zip: ${PAGE} is missing (make web builds it)")
  return()
endif()

set(name serieslab-${VERSION})
set(stage "${OUTPUT_DIR}/${name}-windows-stage")
set(zip "${OUTPUT_DIR}/${name}-windows.zip")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${name}")
if(STRIP)
  # Without its debugging sections the program is a tenth of its size.
  execute_process(COMMAND "${STRIP}" -o "${stage}/${name}/serieslab.exe" "${EXE}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${STRIP} could not strip ${EXE}")
  endif()
else()
  file(COPY_FILE "${EXE}" "${stage}/${name}/serieslab.exe")
endif()

file(COPY_FILE "${PAGE}" "${stage}/${name}/serieslab.html")

file(READ "${TEXT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byteOrderMark)  # U+FEFF in UTF-8
file(WRITE "${stage}/${name}/README.txt" "${byteOrderMark}${text}")

file(REMOVE "${zip}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${zip}" --format=zip "${name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
file(REMOVE_RECURSE "${stage}")
if(failed)
  message(FATAL_ERROR "Could not make ${zip}")
endif()
message(STATUS "Made ${zip}")
