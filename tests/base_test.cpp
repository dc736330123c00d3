// The worker threads and the processors they are counted from.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "base.h"

TEST(Workers, EveryIndexIsWorkedOnceWhateverTheThreads) {
  for (const unsigned threads : {0u, 1u, 3u, 64u}) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " indices");
      std::vector<std::atomic<int>> seen(count);
      std::mutex mutex;
      std::set<std::thread::id> ids;
      forEachIndex(count, threads, [&](std::size_t i) {
        ++seen[i];
        const std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], 1) << i;
      // Never more threads than asked for (one is the caller alone), nor than indices.
      if (threads > 0) {
        EXPECT_LE(ids.size(), threads);
      }
      EXPECT_LE(ids.size(), std::max<std::size_t>(count, 1));
    }
  }
}

// A worker's number is its own: below workerCount, and one thread each, so
// that scratch space kept by number is never shared.
TEST(Workers, EachWorkerNumberIsOneThread) {
  for (const unsigned threads : {1u, 4u, 64u}) {
    const std::size_t count = 2000;
    const unsigned workers = workerCount(count, threads);
    EXPECT_LE(workers, threads);
    std::vector<std::atomic<int>> seen(count);
    std::mutex mutex;
    std::map<unsigned, std::set<std::thread::id>> threadsOf;
    forEachIndex(count, threads, [&](std::size_t i, unsigned worker) {
      ++seen[i];
      const std::lock_guard<std::mutex> lock(mutex);
      threadsOf[worker].insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], 1) << i;
    for (const auto& [worker, ids] : threadsOf) {
      EXPECT_LT(worker, workers);
      EXPECT_EQ(ids.size(), 1u) << "worker " << worker;
    }
  }
}

#if defined(__linux__)
// A process that taskset keeps to one processor gets one worker, however many
// the machine has.
TEST(Workers, ProcessorsAreThoseOfTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(availableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned pinned = availableProcessors();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(pinned, 1u);
}
#endif

TEST(Fnv1a, KnownValues) {
  // The published test vectors of 64-bit FNV-1a.
  EXPECT_EQ(Fnv1a().value(), 0xcbf29ce484222325ull);
  Fnv1a a;
  a.add("a");
  EXPECT_EQ(a.value(), 0xaf63dc4c8601ec8cull);
  Fnv1a foobar;
  foobar.add("foobar");
  EXPECT_EQ(foobar.value(), 0x85944171f73967e8ull);
}
