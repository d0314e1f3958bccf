#pragma once
// Deltas made by hand for the patcher's tests: a header naming OLD and NEW, records written
// through the builder's writer, and the rebuild collected in memory.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The records of a delta, inflated (empty when they do not inflate).
inline std::string DeltaRecordBytes(const std::string& delta) {
  TDeltaHeader header;
  size_t at = 0;
  if (DecodeDeltaHeader(reinterpret_cast<const uint8_t*>(delta.data()), delta.size(), header,
                        at) != DeltaHeaderResult::Ok)
    return "";
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(delta.data()) + at);
  z.avail_in = uInt(delta.size() - at);
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    char piece[65536];
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(piece, sizeof piece - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "";
}

// The stretches of old chunks each Rechunk record of a delta patches from, in record order;
// walked over every other record. A record it cannot walk ends the list with an empty entry.
inline std::vector<std::vector<TRechunkSource>> RechunkSources(const std::string& delta) {
  const std::string r = DeltaRecordBytes(delta);
  size_t at = 0;
  bool ok = true;
  auto u8 = [&] { return at < r.size() ? uint8_t(r[at++]) : (ok = false, uint8_t(0)); };
  auto u64 = [&] {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(u8()) << (8 * i);
    return v;
  };
  auto varint = [&] {
    uint64_t v = 0;
    for (int shift = 0; ok && shift < 70; shift += 7) {
      uint8_t b = u8();
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return v;
  };
  auto skip = [&](uint64_t n) { ok = ok && n <= r.size() - at; at += ok ? size_t(n) : 0; };
  auto controls = [&](uint64_t length) {
    for (uint64_t made = 0; ok && made < length;) {
      uint64_t add = u64(), extra = u64();
      u64();
      for (uint64_t left = add; ok && left > 0;) {
        uint64_t zeros = varint(), count = varint();
        ok = ok && zeros + count > 0 && zeros + count <= left;
        skip(count);
        left -= ok ? zeros + count : left;
      }
      skip(extra);
      made += add + extra;
    }
  };
  std::vector<std::vector<TRechunkSource>> all;
  while (ok) {
    switch (DeltaRecord(u8())) {
      case DeltaRecord::End: return all;
      case DeltaRecord::CopyOld: skip(16); break;
      case DeltaRecord::Literal: skip(u64()); break;
      case DeltaRecord::Diff: {
        u64();
        u64();
        controls(u64());
        break;
      }
      case DeltaRecord::Rechunk: {
        std::vector<TRechunkSource> offsets(u8());
        for (TRechunkSource& o : offsets) o = {u64(), u64(), u64()};
        uint64_t length = u64();
        skip(5);
        controls(length);
        all.push_back(offsets);
        break;
      }
      default: ok = false;
    }
  }
  all.push_back({});
  return all;
}
