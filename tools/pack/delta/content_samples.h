#pragma once
// How alike two contents are, cheaply: each is reduced to the hashes of the places where a
// rolling hash of its last 64 bytes has its top bits clear (about one in 512). Where the content
// is the same, the same places are picked whatever came before, so two contents share about as
// many samples as they share 512-byte stretches: a new library is matched to the old one its
// code came from, not to the one whose name or size happens to be nearest.
#include <cstddef>
#include <cstdint>
#include <vector>

class ContentSamples {
public:
  void Add(const char* data, size_t size);
  // The samples, sorted, each once.
  std::vector<uint64_t> Finish();

private:
  uint64_t hash_ = 0;
  std::vector<uint64_t> samples_;
};

// How many samples two sorted sets share.
size_t SharedSamples(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
