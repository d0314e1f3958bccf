#pragma once
// The list of later volumes that volume 1 of a multi-volume set carries: each later volume's
// size and SHA-256, so that a volume exchanged for another (of another build of the same
// identity and layout, or made up) is refused. Volume 1 is what a signature covers; the list
// makes it cover the whole set.
//
// The list is volume 1's first chunk after the header blocks, stored as it is (negative
// length): a file record whose header is empty (it starts with NUL), which readers that do not
// know it skip like any record without a name. Its room is reserved when the package begins
// and filled in when the set is complete, so its size never changes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/sha256.h"

struct VolumeDigest {
  uint64_t Size = 0;
  Sha256Digest Digest{};
  bool operator==(const VolumeDigest&) const = default;
};

// The record for list (volumes 2, 3, ... in order) with room for capacity entries; empty when
// the list does not fit.
std::string VolumeListRecord(const std::vector<VolumeDigest>& list, size_t capacity);
size_t VolumeListRecordSize(size_t capacity);

enum class TVolumeList {
  None,       // the record is not a volume list (an older package, or a file record)
  List,       // a well-formed list
  Malformed,  // it says it is a list but does not read as one: the package is not whole
};
TVolumeList ParseVolumeList(const std::string& record, std::vector<VolumeDigest>& list);
// The same without a copy: how many entries a well-formed list holds, and entry i of it.
TVolumeList VolumeListCount(const std::string& record, size_t& count);
VolumeDigest VolumeListEntry(const std::string& record, size_t i);  // i < count

// How many later volumes a set can have at most: each later volume holds a chunk, and each
// volume before it was closed only because its next chunk did not fit, so the volumes before
// the last hold with their first-following chunks more than (volumes - 1) times the room of a
// volume. head: bytes of volume 1 before its chunks (stub, header blocks, the list itself at its
// largest); chunkBytes: an upper bound of all chunk bytes; chunks: how many chunks.
size_t LaterVolumesBound(uint64_t head, uint64_t chunkBytes, uint64_t chunks,
                         uint64_t maxVolumeSize);
