#include "delta/content_samples.h"

#include <algorithm>
#include <array>

namespace {
// Random values by byte: each byte shifts the hash one bit left, so it holds the last 64.
const std::array<uint64_t, 256>& Gear() {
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
  for (size_t i = 0; i < size; ++i) {
    hash_ = (hash_ << 1) + gear[uint8_t(data[i])];
    if ((hash_ >> (64 - SampleBits)) == 0) samples_.push_back(hash_);
  }
}

std::vector<uint64_t> ContentSamples::Finish() {
  std::sort(samples_.begin(), samples_.end());
  samples_.erase(std::unique(samples_.begin(), samples_.end()), samples_.end());
  samples_.shrink_to_fit();
  return std::move(samples_);
}

size_t SharedSamples(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  size_t shared = 0;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++shared, ++i, ++j;
    }
  }
  return shared;
}
