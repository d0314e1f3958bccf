#pragma once
// How alike two contents are, and where one's stretches lie in the other, cheaply: each is
// reduced to the places where a rolling hash of its last 64 bytes has its top bits clear (about
// one in 512), with that hash. Where the content is the same, the same places are picked
// whatever came before, so two contents share about as many samples as they share 512-byte
// stretches: a new library is matched to the old one its code came from, not to the one whose
// name or size happens to be nearest; and a piece of a file to where its content moved.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/function_ref.h"

struct SamplePlace {
  uint64_t Hash = 0;
  uint64_t Position = 0;  // of the byte that ends the hashed stretch
  bool operator==(const SamplePlace&) const = default;
};

class ContentSamples {
public:
  void Add(const char* data, size_t size);
  // The samples sorted by hash, each hash once (at its first place).
  std::vector<SamplePlace> Finish();

private:
  uint64_t hash_ = 0;
  uint64_t position_ = 0;
  std::vector<SamplePlace> samples_;
};

// Calls shared for each hash two sets share, with its place in each.
void ForEachShared(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b,
                   FunctionRef<void(const SamplePlace& inA, const SamplePlace& inB)> shared);
// How many hashes two sets share.
size_t SharedSamples(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b);
// Where b's content lies against a's: the median of (place in a - place in b) over the hashes
// they share, or fallback when they share none.
int64_t MedianDrift(const std::vector<SamplePlace>& a, const std::vector<SamplePlace>& b,
                    int64_t fallback);
