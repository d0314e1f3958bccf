#pragma once
// One volume of a package read from any byte source: whether it is whole, where its data ends,
// and its file records in order. The extraction writes what this walk gives; tests and fuzzing
// run the same walk on bytes in memory.
#include <cstdint>
#include <functional>
#include <string>

#include "package/byte_source.h"
#include "package/chunk.h"
#include "package/package_format.h"
#include "util/function_ref.h"

struct TVolumeCheck {
  TPackTrailer Trailer{};
  bool PackageOk = false;  // the checksum matches, or one of the two sides keeps none
  uint64_t End = 0;        // the executable's PackageEnd when set and inside, else the size
  uint64_t DataEnd = 0;    // where the trailer starts: no chunk reaches past it
};
TVolumeCheck CheckVolume(ByteSource& file);

// Where the walk stands; kept from volume to volume, as only the first holds header blocks.
struct TChunkCursor {
  int64_t Chunks = 0;      // chunks seen, header blocks included
  uint32_t DataStart = 0;  // offset just past the header blocks of the first volume
};

// Reads count bytes at offset into buffer (already sized) in 64 KiB pieces, calling pump after
// each; false when the file ended first or a read failed.
bool ReadPieces(ByteSource& file, uint64_t offset, std::string& buffer, size_t count,
                FunctionRef<void()> pump);

// Walks the chunks from the trailer's PackageStart while more than a trailer's worth of bytes is
// left before the volume end, and gives each file record, inflated, to onRecord (which may take
// its bytes). False when a chunk reaches into the trailer (the volume lost bytes before it: the
// trailer's bytes would be taken for file content) or a body cannot be read whole; also false
// for a chunk over MaxChunkBytes or one that does not inflate, with error set to why (error is
// clear on every other way out).
bool WalkFileChunks(ByteSource& file, const TVolumeCheck& volume, TChunkCursor& cursor,
                    FunctionRef<void()> pump,
                    FunctionRef<void(std::string& record)> onRecord, EZLibError& error);
