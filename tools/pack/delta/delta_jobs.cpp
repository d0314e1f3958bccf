/*
 * Hands out indices one at a time, under a monitor, to worker threads. Also keeps a shared count
 * of budget bytes that threads wait on until their share fits.
 */
#include "delta/delta_jobs.h"

#include <algorithm>

void ParallelFor(int jobs, size_t count, const std::function<void(size_t index)>& body) {
  Monitor monitor;
  size_t next = 0;
  auto work = [&](int) {
    for (;;) {
      size_t index;
      {
        MonitorLock lock(monitor);
        if (next >= count) return;
        index = next++;
      }
      body(index);
    }
  };
  // For example, jobs 8 and count 3 give 3 threads. A count of 0 still starts 1, which finds
  // nothing to do.
  int threads = int(std::min<size_t>(size_t(std::max(jobs, 1)), std::max<size_t>(count, 1)));
  RunThreads(threads, work, [&](int) { work(0); });
}

bool MemoryBudget::Acquire(uint64_t bytes) {
  MonitorLock lock(monitor_);
  if (bytes > total_) {  // more than the whole: alone
    while (used_ > 0) monitor_.Wait();
    used_ = bytes;
    return true;
  }
  while (used_ + bytes > total_) monitor_.Wait();
  used_ += bytes;
  return true;
}

void MemoryBudget::Release(uint64_t bytes) {
  MonitorLock lock(monitor_);
  used_ -= bytes;
  monitor_.NotifyAll();
}
