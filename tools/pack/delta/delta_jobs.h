#pragma once
// The delta builder's threads and its memory bound.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/worker_threads.h"

// Runs body(0) to body(count - 1) on up to `jobs` threads; the order of calls is not fixed, so
// each body writes only its own result.
void ParallelFor(int jobs, size_t count, const std::function<void(size_t index)>& body);

// What one diff holds at its peak beside the two files: the suffix array of the old bytes (4
// bytes a byte) and the controls written (about the new bytes); a chunk's diff also holds both
// contents inflated and the controls compressed for the size check.
inline uint64_t DiffMemory(uint64_t oldBytes, uint64_t newBytes, bool inflated) {
  return 4 * oldBytes + newBytes + (inflated ? oldBytes + 2 * newBytes : 0);
}

// Memory shared by the threads: a diff waits until its share is free, so that more threads
// never mean more memory. A share larger than the whole waits until nothing else is held and
// then runs alone: refusing it would leave a large compressible chunk (whose content is many
// times its share of the setup) undiffed, and the delta no smaller than the update. Nothing
// is refused, so the delta stays the same for any number of threads.
class MemoryBudget {
public:
  explicit MemoryBudget(uint64_t total) : total_(total) {}
  bool Acquire(uint64_t bytes);  // waits; true
  uint64_t Total() const { return total_; }
  void Release(uint64_t bytes);

private:
  Monitor monitor_;
  uint64_t total_;
  uint64_t used_ = 0;
};
