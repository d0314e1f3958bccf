#pragma once
// Binary differencing with the semantics of bsdiff: the suffix array of the old bytes (by
// libdivsufsort) finds long approximate matches, which become "add" runs (new minus old, mostly
// zeros) and "extra" runs (new bytes), joined by seeks in the old.
#include <cstdint>
#include <string>
#include <string_view>

// The suffix sort holds 32-bit positions.
constexpr uint64_t MaxDiffOld = (uint64_t(1) << 31) - 1;

struct DiffStats {
  bool GaveUp = false;  // the work cap was reached: everything went in as extra bytes
  uint64_t Matched = 0; // bytes of the new taken as add runs
  uint64_t EndOld = 0;  // the old position the controls leave the patcher at
  int64_t Offset = 0;   // old minus new position of the last add run (0 without one)
};

// The control triples with their diff and extra bytes, as the patcher reads them. The scan's
// comparisons are counted: past workFactor × (old + new) + workFloor of them the input counts
// as pathological and the new bytes go in as they are, so that no input makes the scan
// quadratic.
std::string BsDiff(std::string_view oldBytes, std::string_view newBytes, DiffStats* stats = nullptr,
                   uint64_t workFactor = 64, uint64_t workFloor = uint64_t(16) << 20);
// The controls that take the new bytes as they are.
std::string ExtraOnly(std::string_view newBytes);
// One control triple's head: add and extra lengths and the seek in the old.
void PutControl(std::string& out, uint64_t add, uint64_t extra, int64_t seek);
// An add's diff bytes as the delta keeps them: runs of zeros and of other bytes.
void PutDiffRuns(std::string& out, std::string_view diff);
// The same for the diff of size new bytes against as many old ones, without holding it.
void PutDiffRuns(std::string& out, const uint8_t* newBytes, const uint8_t* oldBytes, size_t size);
