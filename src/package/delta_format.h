#pragma once
// The delta file: rebuilds one setup file (NEW) byte for byte from another (OLD, the base).
//
// Header (little-endian): magic "OxDl", version, OLD's and NEW's size and SHA-256, the deflate
// parameters chunks are rebuilt with, flags, and zlib's version text. Then one zlib stream of
// records, each a type byte and its fields, that write NEW from its first byte to its last:
//   End
//   CopyOld   offset u64, length u64            OLD's bytes as they are
//   Literal   length u64, bytes                 bytes carried in the delta
//   Diff      offset u64, length u64 (a window of OLD), new length u64, controls
//   Rechunk   source count u8 (1..MaxRechunkSources), for each an old chunk's offset u64 and
//             a stretch of its record (inflated when a zlib stream): start u64, length u64;
//             then content length u64, form u8 (0..9 deflate level, 255 raw), length word i32,
//             controls: a chunk whose content is patched from those stretches (one after the
//             other), then deflated with the header's parameters at that level (or written
//             raw) behind the length word
// Controls rebuild the new bytes from the old ones as triples: add u64 (bytes of the old added
// to as many diff bytes that follow), extra u64 (bytes that follow, taken as they are), seek
// i64 (moves the position in the old), repeated until the new length is reached. The diff
// bytes of an add are mostly zeros (the old bytes unchanged), which deflate alone packs no
// better than a thousand to one; they are written as runs until the add's length is reached:
// zeros varint (that many zero diff bytes), count varint, then count diff bytes. Varints are
// little-endian groups of 7 bits, the high bit set on every byte but the last, at most 10.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/chunk_deflater.h"

constexpr uint32_t DeltaMagic = 0x6C44784F;  // "OxDl"
constexpr uint32_t DeltaVersion = 2;
constexpr size_t DeltaFixedHeaderBytes = 93;  // before zlib's version text
constexpr size_t MaxZlibVersionText = 31;
constexpr uint8_t DeltaUsesDeflate = 1;  // flags: some record deflates with the parameters
// NEW is at most this large: a package's offsets are 32-bit.
constexpr uint64_t MaxDeltaFileSize = uint64_t(1) << 32;

enum class DeltaRecord : uint8_t { End = 0, CopyOld = 1, Literal = 2, Diff = 3, Rechunk = 4 };
constexpr uint8_t RawChunkForm = 255;
// A chunk like no single old one is patched from several, and a piece of a file from the
// stretch of the old file where its content now lies, which can span old pieces; the stretches
// together stay within MaxChunkBytes.
constexpr int MaxRechunkSources = 8;
struct TRechunkSource {
  uint64_t Offset = 0;  // of the old chunk's length word
  uint64_t Start = 0;   // in its record
  uint64_t Length = 0;
  bool operator==(const TRechunkSource&) const = default;
};

struct TDeltaHeader {
  uint64_t OldSize = 0;
  std::array<uint8_t, 32> OldSha256{};
  uint64_t NewSize = 0;
  std::array<uint8_t, 32> NewSha256{};
  TDeflateParams Deflate{};  // Level unused: each record names its own
  uint8_t Flags = 0;
  std::string ZlibVersion;
};

std::string EncodeDeltaHeader(const TDeltaHeader& header);
// False for bytes that are not a delta header of this version: wrong magic or version, sizes
// beyond MaxDeltaFileSize, deflate parameters zlib would refuse, a version text too long. size
// is how many bytes are at hand; headerBytes tells where the records begin.
enum class DeltaHeaderResult { Ok, Truncated, NotDelta, OtherVersion, Damaged };
DeltaHeaderResult DecodeDeltaHeader(const uint8_t* bytes, size_t size, TDeltaHeader& header,
                                    size_t& headerBytes);

// True when this side can rebuild what the delta records: its chunks are deflated by a zlib
// of the same version as the builder's, or it deflates nothing.
bool DeltaApplicable(const TDeltaHeader& header, const std::string& zlibVersion);
