/*
 * Workers, the calling thread among them, draw indices from one atomic counter until it reaches
 * the count, so long and short tasks even out, and a caught exception waits in shared state under
 * a lock until the helpers are joined.
 */
#include "threadwork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

int ProcessorsForThisProgram()
{
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
#endif
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void RunOnThreads(size_t count, size_t threads, const std::function<void(size_t)>& task)
{
  // A count of 3 with 8 threads gives 3, so two helpers start; a count of 0 gives 0 and work()
  // returns at once.
  threads = std::min(count, std::max<size_t>(threads, 1));
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&]() {
    for (size_t i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure)
          failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads > 1 ? threads - 1 : 0);
  for (size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& helper : helpers)
    helper.join();
  if (failure)
    std::rethrow_exception(failure);
}
