#pragma once
// The delta builder's threads and its memory bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/worker_threads.h"

// Runs body(0) to body(count - 1) on up to `jobs` threads; the order of calls is not fixed, so
// each body writes only its own result.
void ParallelFor(int jobs, size_t count, const std::function<void(size_t index)>& body);

// What a diff of bytes holds at its peak beside the two files: the suffix array of the old
// bytes (4 bytes a byte) and the controls written (about the new bytes).
inline uint64_t DiffMemory(uint64_t oldBytes, uint64_t newBytes) {
  return 4 * oldBytes + newBytes;
}

// A chunk's diff also holds both contents inflated, which can be many times the chunk's share
// of the setup; its suffix sort then covers a window of the old content (WindowedDiff) so that
// the whole stays within the budget. A window narrower than MinDiffWindow would find little:
// such a diff takes that much and runs alone (when the two contents alone pass the budget).
constexpr uint64_t MinDiffWindow = uint64_t(1) << 20;
inline uint64_t ChunkDiffMemory(uint64_t oldBytes, uint64_t newBytes, uint64_t window) {
  return 4 * window + oldBytes + 2 * newBytes;
}
inline uint64_t ChunkDiffWindow(uint64_t oldBytes, uint64_t newBytes, uint64_t budget) {
  const uint64_t held = ChunkDiffMemory(oldBytes, newBytes, 0);
  const uint64_t room = budget > held ? (budget - held) / 4 : 0;
  return room >= oldBytes ? oldBytes : std::min(oldBytes, std::max(room, MinDiffWindow));
}

// Memory shared by the threads: a diff waits until its share is free, so that more threads
// never mean more memory. A chunk's diff narrows its sort to fit (ChunkDiffWindow); only one
// whose two contents alone come near the whole asks for more, and it waits until nothing else
// is held and then runs alone: refusing it would leave a chunk whose content is many times its
// share of the setup undiffed, and the delta no smaller than the update. Nothing is refused,
// so the delta stays the same for any number of threads.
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

// A share of the budget held for a scope.
class BudgetShare {
public:
  BudgetShare(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
    budget_.Acquire(bytes_);
  }
  ~BudgetShare() { budget_.Release(bytes_); }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

private:
  MemoryBudget& budget_;
  uint64_t bytes_;
};
