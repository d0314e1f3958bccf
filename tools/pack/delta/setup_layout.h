#pragma once
// Where the parts of a one-file setup lie: the stub image and header blocks before the first
// file chunk, the file chunks, and the trailer with whatever follows it (a certificate table).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "delta/content_samples.h"
#include "util/sha256.h"

struct SetupChunk {
  uint64_t Offset = 0;  // of its length word
  int32_t Word = 0;     // > 0: a zlib stream of that size; <= 0: raw bytes
  uint64_t Size = 0;    // of the body after the word
  uint64_t End() const { return Offset + 4 + Size; }
};

struct SetupLayout {
  uint64_t DataStart = 0;  // first file chunk (the end of the header blocks)
  uint64_t ChunksEnd = 0;  // just past the last file chunk
  std::vector<SetupChunk> Chunks;
};

// False with a one-line error for a file without a package and for a volume set. Chunks are
// taken while they fit before the trailer; whatever does not is left to the bytes after them.
bool ReadSetupLayout(std::string_view file, const std::string& what, SetupLayout& layout,
                     std::string& error);

// A chunk's record: inflated when it is a zlib stream. False when it does not inflate.
bool ChunkRecord(std::string_view file, const SetupChunk& chunk, std::string& record);
// The same appended to out (left as it was when the chunk does not inflate).
bool AppendChunkRecord(std::string_view file, const SetupChunk& chunk, std::string& out);
// A record read through without holding it: its size, the SHA-256 of its content (what
// follows its header's NUL; all of it without one) and the content's samples.
struct RecordSummary {
  uint64_t Size = 0;
  Sha256Digest Content{};
  std::vector<SamplePlace> Samples;  // ContentSamples
};
bool SummarizeChunkRecord(std::string_view file, const SetupChunk& chunk, RecordSummary& summary);
// The file name in a record's "|name|date|" header, without a launch marker ("Engine.exe* /S"
// gives "Engine.exe"); empty when it has none.
std::string RecordName(const std::string& record);
