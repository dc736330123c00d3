// Fuzzes the command-line mode: the input is split into arguments and handed
// to the program's entry point, as if typed after `serieslab`.
//
// The arguments are separated by zero bytes; after two zero bytes in a row
// comes what `check` reads on standard input. Standard output goes to
// /dev/null (libFuzzer's -close_fd_mask=3 silences standard error too). With no
// arguments the program would open the terminal, so there is always at least
// one, even if empty. Inputs are skipped that let `check` name a file outside the empty folder the
// target runs in, for it must read nothing but the input it was given, and
// those that would write a picture to a file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "fuzz_check.h"

namespace {

constexpr size_t kMaxArguments = 16;
int standardInput = -1;  // a file in memory that stands for standard input
char folder[] = "/tmp/serieslab_fuzz_XXXXXX";
int folderFd = -1;  // the program runs in this empty folder
int callerFd = -1;  // and the fuzzer in the one it was started in

void removeFolder() {
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_CHECK(mkdtemp(folder) != nullptr);
  folderFd = open(folder, O_RDONLY | O_DIRECTORY);
  callerFd = open(".", O_RDONLY | O_DIRECTORY);
  FUZZ_CHECK(folderFd >= 0 && callerFd >= 0);
  std::atexit(removeFolder);
  const int devNull = open("/dev/null", O_WRONLY);
  FUZZ_CHECK(devNull >= 0 && dup2(devNull, STDOUT_FILENO) >= 0);
  close(devNull);
  standardInput = memfd_create("serieslab_stdin", 0);
  FUZZ_CHECK(standardInput >= 0 && dup2(standardInput, STDIN_FILENO) >= 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (standardInput < 0) LLVMFuzzerInitialize(nullptr, nullptr);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t inputEnd = input.find(std::string_view("\0\0", 2));
  const std::string_view arguments = input.substr(0, inputEnd);
  const std::string_view stdinBytes =
      inputEnd == std::string_view::npos ? std::string_view() : input.substr(inputEnd + 2);

  std::vector<std::string> args{"serieslab"};
  for (size_t start = 0; start <= arguments.size() && args.size() <= kMaxArguments;) {
    const size_t end = std::min(arguments.find('\0', start), arguments.size());
    args.emplace_back(arguments.substr(start, end - start));
    start = end + 1;
  }
  if (args[1] == "check")
    for (const std::string& arg : args)
      if (arg.find('/') != std::string::npos) return -1;
  // Nor may a picture be written to a file: only to standard output (--svg -).
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--svg" && (i + 1 == args.size() || args[i + 1] != "-")) return -1;

  FUZZ_CHECK(ftruncate(standardInput, 0) == 0);
  FUZZ_CHECK(pwrite(standardInput, stdinBytes.data(), stdinBytes.size(), 0) ==
             static_cast<ssize_t>(stdinBytes.size()));
  std::fseek(stdin, 0, SEEK_SET);
  std::clearerr(stdin);

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  FUZZ_CHECK(fchdir(folderFd) == 0);
  const int status = runSerieslab(static_cast<int>(args.size()), argv.data());
  FUZZ_CHECK(fchdir(callerFd) == 0);
  // 0, 1 (nothing found, rows that differ) or 2 (wrong arguments, bad input).
  FUZZ_CHECK(status >= 0 && status <= 2);
  std::fflush(stdout);
  std::clearerr(stdout);
  return 0;
}
