#include "delta/setup_layout.h"

#include "package/chunk.h"
#include "package/package_reader.h"

bool ReadSetupLayout(std::string_view file, const std::string& what, SetupLayout& layout,
                     std::string& error) {
  MemorySource source(file.data(), file.size());
  TPackTrailer trailer = ReadTrailer(source);
  TrailerLocation location = LocateTrailer(source);
  if (trailer.Magic != PackageMagic || !location.Found ||
      trailer.PackageStart > location.Offset) {
    error = what + " is not a setup file with a package";
    return false;
  }
  if (trailer.Options & OptMoreVolumes) {
    error = what + " is a volume set: deltas are made between one-file setups only";
    return false;
  }
  layout = SetupLayout{};
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  uint64_t pos = trailer.PackageStart;
  const uint64_t end = location.Offset;
  for (int64_t index = 0; end - pos >= 4; ++index) {
    int64_t word = int32_t(GetLe32(bytes + pos));
    uint64_t size = uint64_t(word < 0 ? -word : word);
    if (size > end - pos - 4) break;
    if (index == trailer.BlockCount) layout.DataStart = pos;
    if (index >= trailer.BlockCount) layout.Chunks.push_back({pos, int32_t(word), size});
    pos += 4 + size;
  }
  if (layout.Chunks.empty()) layout.DataStart = pos;
  layout.ChunksEnd = pos;
  return true;
}

bool ChunkRecord(std::string_view file, const SetupChunk& chunk, std::string& record) {
  std::string body(file.substr(size_t(chunk.Offset + 4), size_t(chunk.Size)));
  if (chunk.Word <= 0) {
    record = std::move(body);
    return true;
  }
  return !DecompressChunk(body, record, {}, MaxChunkBytes);
}

std::string RecordName(const std::string& record) {
  if (record.empty() || record[0] != '|') return "";
  size_t end = record.find('|', 1);
  size_t nul = record.find('\0');
  if (end == std::string::npos || end > nul) return "";
  // The launch marker and what follows it say which file is started, not which file it is.
  size_t star = record.find('*', 1);
  return record.substr(1, (star < end ? star : end) - 1);
}
