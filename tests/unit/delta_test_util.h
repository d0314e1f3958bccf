#pragma once
// Deltas made by hand for the patcher's tests: a header naming OLD and NEW, records written
// through the builder's writer, and the rebuild collected in memory.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "delta/bsdiff.h"
#include "delta/delta_records.h"
#include "package/byte_source.h"
#include "package/delta_patch.h"
#include "util/sha256.h"

inline TDeltaHeader HeaderFor(const std::string& oldBytes, const std::string& newBytes) {
  TDeltaHeader h;
  h.OldSize = oldBytes.size();
  h.OldSha256 = Sha256Of(oldBytes);
  h.NewSize = newBytes.size();
  h.NewSha256 = Sha256Of(newBytes);
  h.Flags = DeltaUsesDeflate;
  h.ZlibVersion = zlibVersion();
  return h;
}

// One control triple with its add's diff bytes (all zeros when not given: the old bytes as
// they are) and the extra bytes that follow.
inline std::string ControlHead(uint64_t add, uint64_t extra, int64_t seek) {
  std::string out;
  for (uint64_t v : {add, extra, uint64_t(seek)})
    for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
  return out;
}
inline std::string Triple(uint64_t add, uint64_t extra, int64_t seek,
                          const std::string& extraBytes = "", const std::string& diff = "") {
  std::string out = ControlHead(add, extra, seek);
  PutDiffRuns(out, diff.empty() ? std::string(size_t(add), '\0') : diff);
  return out + extraBytes;
}

struct Rebuilt {
  DeltaError Error = DeltaError::None;
  std::string Bytes;
  uint64_t MostAtOnce = 0;  // the largest piece the sink was given
};

inline Rebuilt Rebuild(const std::string& delta, const std::string& base) {
  MemorySource deltaSource(delta), baseSource(base);
  Rebuilt r;
  TDeltaHeader header;
  r.Error = ApplyDelta(deltaSource, baseSource,
                       [&](const uint8_t* data, size_t size) {
                         r.Bytes.append(reinterpret_cast<const char*>(data), size);
                         if (size > r.MostAtOnce) r.MostAtOnce = size;
                         return true;
                       },
                       header);
  return r;
}
