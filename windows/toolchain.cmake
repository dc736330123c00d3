# Cross-compiles serieslab.exe for 64-bit Windows with mingw-w64 (Debian
# g++-mingw-w64-x86-64), for use with `cmake -DCMAKE_TOOLCHAIN_FILE=...`.
#
# The posix flavour of the compiler: its C++ library has the whole of the
# standard's threading (std::mutex, std::thread), which GoogleTest needs on
# Windows and the win32 flavour of this compiler lacks. Its threading library
# (winpthread) is linked in statically like the rest, so the program still
# needs no DLL beside it; serieslab checks a group on threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable that imports only the system's DLLs: the C++ runtime, the
# compiler's support library and the C runtime's extensions linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
