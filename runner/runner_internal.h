// What runner.cpp and the platform's backend (runner_posix.cpp,
// runner_windows.cpp) share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner.h"

struct StudentHeader {
  const char* name;
  const char* text;
};
// The stand-in headers (conio.h, stdafx.h, tchar.h, windows.h), built in.
extern const StudentHeader kStudentHeaders[];
extern const int kStudentHeaderCount;

// Whether the source is C++ (.cpp, .cc, .cxx) rather than C.
bool isCxxSource(std::string_view path);

// The compilers looked for, in order, when none is chosen: on Windows gcc
// and g++ (MinGW, the IDEs students use), clang, else cl.
#ifdef _WIN32
inline constexpr const char* kCCompilers[] = {"gcc", "clang", "cl"};
inline constexpr const char* kCxxCompilers[] = {"g++", "clang++", "cl"};
#else
inline constexpr const char* kCCompilers[] = {"cc", "gcc", "clang"};
inline constexpr const char* kCxxCompilers[] = {"c++", "g++", "clang++"};
#endif

// A command as the shell finds it: a path as it is, a name in the folders of
// PATH (on Windows with .exe added); "" when there is none.
std::string findOnPath(const std::string& name);

// The compiler for a C or a C++ source: the one the options name, else the
// first of the usual ones found; "" with `error` set when there is none.
std::string chooseCompiler(bool cxx, const RunOptions& options, std::string* error);

// Writes into the folder `dir` the stand-in headers and the source read from
// `path`, prepared to build as a student's environment builds it: a `void
// main` returns int (so the exit status means something, and C++ accepts it),
// and the compiler's messages name the student's file and lines. Returns the
// copy's path, or "" with `error` set.
std::string writeBuildFolder(const std::string& dir, const std::string& path, std::string* error);

// The compiler's arguments after its name: the standard, no warnings, the
// stand-in headers and the student's folder on the include path, math.
std::string compilerFlags(bool cxx);

// The first few error messages of a compiler's output, each with its file
// and line as the compiler gave them.
std::string firstCompilerMessages(const std::string& output);

// A signal (POSIX) or an exception code (Windows) in words: "деление на ноль".
std::string signalWords(int signal);

// The bubblewrap command line around the program compiled into the folder
// `bin`: bubblewrap says on descriptor `statusFd` that it started it.
std::vector<std::string> sandboxCommand(const std::string& bwrap, const std::string& bin,
                                        int statusFd);
