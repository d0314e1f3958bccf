#pragma once
// Walks a package (a single executable or a volume set) as the stub reads it: volume after
// volume while MoreVolumes is set, chunk after chunk, the first BlockCount chunks of volume 1
// being the header blocks. Every length is checked against the volume before it is read.
#include <cstdint>
#include <functional>
#include <string>

#include "package/package_format.h"

struct VolumeView {
  int Number = 0;
  std::string Path;
  uint64_t FileSize = 0;
  bool Executable = false;
  uint64_t PackageEnd = 0;  // from the executable header, 0 = not set
  uint64_t End = 0;         // where the package ends in this file
  TPackTrailer Trailer{};
  uint32_t ComputedChecksum = 0;
  uint64_t StrayBytes = 0;  // between the last chunk and the trailer (set after the chunks)
};

struct ChunkView {
  int Volume = 0;
  int Index = 0;  // 1-based over the whole set, header blocks included
  uint64_t Offset = 0;
  int32_t Length = 0;
  bool Header = false;
  std::string Body;   // header blocks: the block text; file chunks: the inflated record
  std::string Error;  // how a file chunk fails to inflate or its check (Body is then empty)
  std::string Start;  // of such a chunk: the start of its record, as far as it inflated
  bool Checked() const { return !Header && Length > 0; }  // a zlib stream, with its Adler-32
};

// Chunk bodies larger than this are refused rather than read.
constexpr uint64_t MaxChunkBody = uint64_t(1) << 30;

struct PackageVisitor {
  std::function<void(const VolumeView&)> Volume;        // before the volume's chunks
  std::function<bool(const ChunkView&)> Chunk;          // false stops the walk
  std::function<void(const VolumeView&)> VolumeDone;    // after them, with StrayBytes
};

// False with a one-line error for a structural fault: a missing volume, a missing magic number,
// a length that points outside the file.
bool WalkPackage(const std::string& firstVolume, const PackageVisitor& visitor,
                 std::string& error);
