// The processors of the process's affinity mask, as Linux keeps it; where
// the system has no such mask, those of the machine.
#include <algorithm>
#include <thread>

#include "base.h"

#if defined(__linux__)
#include <sched.h>
#endif

unsigned availableProcessors() {
#if defined(__linux__)
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}
