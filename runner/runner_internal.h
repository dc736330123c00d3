// What runner.cpp and the platform's backend (runner_posix.cpp,
// runner_windows.cpp) share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct StudentHeader {
  const char* name;
  const char* text;
};
// The stand-in headers (conio.h, stdafx.h, tchar.h, windows.h), built in.
extern const StudentHeader kStudentHeaders[];
extern const int kStudentHeaderCount;

// Whether the source is C++ (.cpp, .cc, .cxx) rather than C.
bool isCxxSource(std::string_view path);

// The compilers looked for, in order, when none is chosen.
inline constexpr const char* kCCompilers[] = {"cc", "gcc", "clang"};
inline constexpr const char* kCxxCompilers[] = {"c++", "g++", "clang++"};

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
