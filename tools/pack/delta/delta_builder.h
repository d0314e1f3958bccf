#pragma once
// Makes the delta between two one-file setups: the stub image with the header blocks, and the
// trailer with what follows it, are diffed as bytes; each file chunk of NEW is copied from OLD
// when OLD holds the same bytes, else rebuilt from the most similar content of OLD (inflated,
// patched and deflated again, once deflating the patched content is shown to give the chunk's
// exact bytes), else carried as it is.
#include <cstdint>
#include <functional>
#include <string>

struct DeltaOptions {
  int Jobs = 1;
  // Bytes of NEW dealt with so far, from any thread, one call at a time.
  std::function<void(uint64_t bytes)> Progress;
};

struct DeltaStats {
  int Copied = 0;      // chunks copied from OLD as they are
  int Rechunked = 0;   // chunks rebuilt from OLD's content
  int Windowed = 0;    // of those: diffed against windows of the old content, for memory
  int Literal = 0;     // chunks carried as they are
  int NotReflated = 0; // of those: deflating the content did not give the chunk's bytes
  int Unlike = 0;      // of those: no old content came near enough to patch from
  int GaveUp = 0;      // diffs cut short by the work cap, or beyond what suffix sorting takes
};

// False with a one-line error (no package, a volume set, a file too large).
bool MakeDelta(const std::string& oldFile, const std::string& newFile, const DeltaOptions& options,
               std::string& delta, DeltaStats& stats, std::string& error);
