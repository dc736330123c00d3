// The ground floor under the libraries that work on many files at once: how
// many processors this process may use, work spread over that many threads,
// and the hash that finds equal bytes. Nothing here knows the exercise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The processors this process may run on: those of its CPU affinity mask
// (what `taskset` or a container's cpuset leaves it), at least 1.
unsigned availableProcessors();

// Calls work(i) for every i from 0 to count - 1, each once, on `threads`
// threads at most (0: availableProcessors()), the calling thread one of
// them, and returns when all are done. Each thread takes the next i until
// none is left; a thread that cannot be started leaves its share to the
// others. `work` is called on several threads at once.
void forEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index)>& work);

// How many threads forEachIndex(count, threads, ...) works on.
unsigned workerCount(std::size_t count, unsigned threads);

// The same, with the worker that does it: 0 to workerCount(count, threads) - 1,
// one thread each, so that a worker may keep scratch space of its own.
void forEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index, unsigned worker)>& work);

// 64-bit FNV-1a, byte by byte.
class Fnv1a {
 public:
  static constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
  static constexpr std::uint64_t kPrime = 1099511628211ull;

  void add(unsigned char byte) { value_ = (value_ ^ byte) * kPrime; }
  void add(std::string_view bytes) {
    for (const char c : bytes) add(static_cast<unsigned char>(c));
  }
  // From another start than the offset basis: a hash of something before.
  explicit Fnv1a(std::uint64_t start = kOffsetBasis) : value_(start) {}

  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_;
};
