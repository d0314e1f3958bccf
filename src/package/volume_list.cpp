/*
 * Encodes and decodes the volume list record: a fixed marker, a little-endian 32-bit count, then
 * for each entry an 8-byte size (low word first) and the 32 digest bytes, padded with zeros to a
 * fixed capacity. VolumeListCount checks the marker and that the count fits the record's bytes.
 * VolumeListEntry then reads entries with no checks of its own, so callers pass only indices below
 * that count, as ParseVolumeList does.
 */
#include "package/volume_list.h"

#include <algorithm>

#include "package/package_format.h"

namespace {
const std::string Magic("\0OxVolumes\1", 11);
constexpr size_t EntryBytes = 8 + 32;
}  // namespace

// Depends only on capacity, so the reserved room never changes size; capacity 3 gives 11 + 4 + 3 *
// 40 = 135 bytes.
size_t VolumeListRecordSize(size_t capacity) { return Magic.size() + 4 + capacity * EntryBytes; }

std::string VolumeListRecord(const std::vector<VolumeDigest>& list, size_t capacity) {
  // An empty result tells the caller that the list outgrew the room reserved for it.
  if (list.size() > capacity) return "";
  std::string record = Magic;
  uint8_t word[4];
  PutLe32(word, uint32_t(list.size()));
  record.append(reinterpret_cast<const char*>(word), 4);
  for (const VolumeDigest& v : list) {
    PutLe32(word, uint32_t(v.Size));
    record.append(reinterpret_cast<const char*>(word), 4);
    PutLe32(word, uint32_t(v.Size >> 32));
    record.append(reinterpret_cast<const char*>(word), 4);
    record.append(reinterpret_cast<const char*>(v.Digest.data()), v.Digest.size());
  }
  // Zeros fill the unused entries, so the record fills exactly its reserved room; a full list adds
  // nothing here.
  record.resize(VolumeListRecordSize(capacity), '\0');
  return record;
}

TVolumeList VolumeListCount(const std::string& record, size_t& count) {
  count = 0;
  // A record shorter than the marker compares unequal, so it counts as not a list rather than a
  // malformed one.
  if (record.compare(0, Magic.size(), Magic) != 0) return TVolumeList::None;
  if (record.size() < Magic.size() + 4) return TVolumeList::Malformed;
  const uint32_t said = GetLe32(reinterpret_cast<const uint8_t*>(record.data()) + Magic.size());
  // Dividing the bytes after the count, rather than multiplying said, cannot overflow: 95 bytes
  // allow 2 entries, so a count of 3 is Malformed, while extra padding is allowed.
  if (said > (record.size() - Magic.size() - 4) / EntryBytes) return TVolumeList::Malformed;
  count = said;
  return TVolumeList::List;
}

VolumeDigest VolumeListEntry(const std::string& record, size_t i) {
  const auto* p = reinterpret_cast<const uint8_t*>(record.data()) + Magic.size() + 4 + i * EntryBytes;
  VolumeDigest v;
  v.Size = uint64_t(GetLe32(p)) | uint64_t(GetLe32(p + 4)) << 32;
  std::copy(p + 8, p + EntryBytes, v.Digest.begin());
  return v;
}

TVolumeList ParseVolumeList(const std::string& record, std::vector<VolumeDigest>& list) {
  list.clear();
  size_t count = 0;
  TVolumeList found = VolumeListCount(record, count);
  // On None or Malformed the count is zero, so list stays empty.
  for (size_t i = 0; i < count; ++i) list.push_back(VolumeListEntry(record, i));
  return found;
}

size_t LaterVolumesBound(uint64_t head, uint64_t chunkBytes, uint64_t chunks,
                         uint64_t maxVolumeSize) {
  // A volume no larger than its trailer leaves no room, so the bound falls back to the chunk
  // count; this also keeps the division below from dividing by zero.
  if (maxVolumeSize <= uint64_t(TrailerBytes)) return size_t(chunks);
  const uint64_t room = maxVolumeSize - TrailerBytes;
  // Example: head 100, chunkBytes 1000, room 500 gives (100 + 2000) / 500 = 4, capped by chunks.
  return size_t(std::min<uint64_t>(chunks, (head + 2 * chunkBytes) / room));
}
