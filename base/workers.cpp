// Work spread over threads, as many as the process has processors.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "base.h"

unsigned workerCount(std::size_t count, unsigned threads) {
  if (threads == 0) threads = availableProcessors();
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
}

void forEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index, unsigned worker)>& work) {
  threads = workerCount(count, threads);
  std::atomic<std::size_t> next = 0;
  const auto worker = [&](unsigned self) {
    for (std::size_t i = next++; i < count; i = next++) work(i, self);
  };
  std::vector<std::thread> started;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      started.emplace_back(worker, t);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are do the work
    }
  }
  worker(0);
  for (std::thread& thread : started) thread.join();
}

void forEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index)>& work) {
  forEachIndex(count, threads, [&work](std::size_t index, unsigned) { work(index); });
}
