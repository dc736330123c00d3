// Work spread over threads, as many as the process has processors.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "base.h"

void forEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index)>& work) {
  if (threads == 0) threads = availableProcessors();
  threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> started;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      started.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are do the work
    }
  }
  worker();
  for (std::thread& thread : started) thread.join();
}
