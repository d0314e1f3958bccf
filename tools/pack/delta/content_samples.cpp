/*
 * Reduces content to samples of a gear rolling hash. Add takes bytes in any number of calls and
 * records the places where the hash's top SampleBits are zero; Finish sorts the samples by hash
 * and keeps one per hash. ForEachShared merges two such lists, and the functions built on it count
 * the shared hashes or take their median drift.
 */
#include "delta/content_samples.h"

#include <algorithm>
#include <array>

namespace {
// Random values by byte: each byte shifts the hash one bit left, so it holds the last 64.
const std::array<uint64_t, 256>& Gear() {
  // The table is built once, on the first call, and every later call shares it.
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> t{};
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (uint64_t& v : t) {  // splitmix64
      uint64_t z = (x += 0x9E3779B97F4A7C15u);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      v = z ^ (z >> 31);
    }
    return t;
  }();
  return table;
}
constexpr int SampleBits = 9;  // one place in 512
}  // namespace

void ContentSamples::Add(const char* data, size_t size) {
  const std::array<uint64_t, 256>& gear = Gear();
  // hash_ and position_ carry over between calls, so content fed in pieces picks the same samples
  // at the same positions as content fed whole.
  for (size_t i = 0; i < size; ++i, ++position_) {
    hash_ = (hash_ << 1) + gear[uint8_t(data[i])];
    if ((hash_ >> (64 - SampleBits)) == 0) samples_.push_back({hash_, position_});
  }
}

std::vector<SamplePlace> ContentSamples::Finish() {
  // stable_sort keeps equal hashes in position order, so unique leaves each hash at its first
  // place.
  std::stable_sort(samples_.begin(), samples_.end(),
                   [](const SamplePlace& x, const SamplePlace& y) { return x.Hash < y.Hash; });
  samples_.erase(std::unique(samples_.begin(), samples_.end(),
                             [](const SamplePlace& x, const SamplePlace& y) {
                               return x.Hash == y.Hash;
                             }),
                 samples_.end());
  samples_.shrink_to_fit();
  return std::move(samples_);
}

void ForEachShared(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b,
                   FunctionRef<void(const SamplePlace& inA, const SamplePlace& inB)> shared) {
  // With both lists as Finish leaves them, sorted and unique by hash, one merge pass pairs each
  // shared hash exactly once.
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i].Hash < b[j].Hash) {
      ++i;
    } else if (b[j].Hash < a[i].Hash) {
      ++j;
    } else {
      shared(a[i++], b[j++]);
    }
  }
}

size_t SharedSamples(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b) {
  size_t count = 0;
  ForEachShared(a, b, [&](const SamplePlace&, const SamplePlace&) { ++count; });
  return count;
}

int64_t MedianDrift(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b,
                    int64_t fallback) {
  std::vector<int64_t> drifts;
  ForEachShared(a, b, [&](const SamplePlace& x, const SamplePlace& y) {
    drifts.push_back(int64_t(x.Position) - int64_t(y.Position));
  });
  if (drifts.empty()) return fallback;
  // For an even count this takes the upper middle value: the drifts −3, 0, 2 and 5 give 2.
  std::nth_element(drifts.begin(), drifts.begin() + drifts.size() / 2, drifts.end());
  return drifts[drifts.size() / 2];
}
