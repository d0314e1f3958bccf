#pragma once
// A changed piece of a file that spans several chunks is patched from the stretch of the old
// file where its content now lies, not from the old piece at the same place: when a release
// grows or shrinks the file, each piece's content has moved across the old pieces' borders,
// and what crossed one would otherwise go in as new bytes. The stretch is placed by the
// samples the two share and is no longer than the room the patcher's memory allows, so it
// may begin inside one old piece and end inside the next.
#include <cstdint>
#include <vector>

#include "delta/content_samples.h"
#include "package/delta_format.h"

struct OldPiece {
  uint64_t ChunkOffset = 0;
  uint64_t HeadSize = 0;     // the record's header before the content
  uint64_t ContentSize = 0;
  const std::vector<SamplePlace>* Samples = nullptr;  // of the content
};

struct NewPiece {
  uint64_t FileOffset = 0;  // of its content in the file
  uint64_t ContentSize = 0;
  const std::vector<SamplePlace>* Samples = nullptr;
};

// The stretches of the old pieces' records (in file order, at most MaxRechunkSources) that
// together hold the window of at most room bytes of the old file's content. Without shared
// samples the window stands at the new piece's own place in the file.
std::vector<TRechunkSource> FileWindow(const std::vector<OldPiece>& oldPieces,
                                       const NewPiece& piece, uint64_t room);
