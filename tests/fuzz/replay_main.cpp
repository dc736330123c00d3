// Replays inputs through a fuzz target without libFuzzer: every file named on
// the command line, and every file in every folder named. Built with the
// ordinary compiler, it keeps the seed corpus and each input that once broke
// a target running as a test. A folder that does not exist is skipped. The
// slowest input is named at the end, with its time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

struct Slowest {
  std::filesystem::path path;
  double seconds = 0;
};

int replayFile(const std::filesystem::path& path, Slowest* slowest) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::fprintf(stderr, "replaying %s\n", path.c_str());
  const auto start = std::chrono::steady_clock::now();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (took.count() > slowest->seconds) *slowest = {path, took.count()};
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  LLVMFuzzerTestOneInput(nullptr, 0);
  int replayed = 1;
  Slowest slowest;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) replayed += replayFile(entry.path(), &slowest);
    } else if (std::filesystem::exists(path)) {
      replayed += replayFile(path, &slowest);
    }
  }
  std::fprintf(stderr, "%d inputs replayed\n", replayed);
  if (!slowest.path.empty())
    std::fprintf(stderr, "slowest: %s, %.1f ms\n", slowest.path.c_str(), slowest.seconds * 1e3);
  return 0;
}
