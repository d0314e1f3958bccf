#include "delta/setup_layout.h"

#include <zlib.h>

#include <algorithm>
#include <functional>

#include "delta/content_samples.h"
#include "package/chunk.h"
#include "package/package_format.h"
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

namespace {
using PieceSink = std::function<void(const char* data, size_t size)>;

// Inflates body into out (room bytes), or with out null hands each piece to sink (when given);
// made is the count. True when the stream ended there, within MaxChunkBytes.
bool InflateBody(std::string_view body, char* out, uint64_t room, uint64_t& made,
                 const PieceSink& sink = {}) {
  z_stream z{};
  if (body.size() > uInt(-1) || inflateInit(&z) != Z_OK) return false;
  char scratch[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = uInt(body.size());
  made = 0;
  int rc = Z_OK;
  while (rc == Z_OK && made <= MaxChunkBytes) {
    uint64_t space = std::min<uint64_t>(out ? room - made : sizeof scratch, uint64_t(1) << 30);
    z.next_out = reinterpret_cast<Bytef*>(out ? out + made : scratch);
    z.avail_out = uInt(space);
    rc = inflate(&z, Z_NO_FLUSH);  // with no room left: Z_BUF_ERROR, the stream is too long
    made += space - z.avail_out;
    if (!out && sink) sink(scratch, size_t(space - z.avail_out));
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END && made <= MaxChunkBytes;
}
}  // namespace

// Counted first, then inflated into its exact place: a chunk's content is the largest thing
// the builder holds beside the two files, so it is never held twice or with room to spare.
bool AppendChunkRecord(std::string_view file, const SetupChunk& chunk, std::string& out) {
  std::string_view body = file.substr(size_t(chunk.Offset + 4), size_t(chunk.Size));
  if (chunk.Word <= 0) {
    out.append(body);
    return true;
  }
  uint64_t size = 0, made = 0;
  if (!InflateBody(body, nullptr, 0, size)) return false;
  const size_t at = out.size();
  out.resize(at + size_t(size));
  if (InflateBody(body, out.data() + at, size, made) && made == size) return true;
  out.resize(at);
  return false;
}

bool SummarizeChunkRecord(std::string_view file, const SetupChunk& chunk,
                          RecordSummary& summary) {
  Sha256 head, content;  // head: everything until a NUL, the content when there is none
  ContentSamples samples;
  bool inContent = false;
  auto sink = [&](const char* data, size_t size) {
    std::string_view piece(data, size);
    if (!inContent) {
      size_t nul = piece.find('\0');
      head.Add(piece.substr(0, nul));
      if (nul == std::string_view::npos) return;
      inContent = true;
      piece.remove_prefix(nul + 1);
    }
    content.Add(piece);
    samples.Add(piece.data(), piece.size());
  };
  std::string_view body = file.substr(size_t(chunk.Offset + 4), size_t(chunk.Size));
  if (chunk.Word <= 0) {
    summary.Size = body.size();
    sink(body.data(), body.size());
  } else if (!InflateBody(body, nullptr, 0, summary.Size, sink)) {
    return false;
  }
  summary.Content = inContent ? content.Finish() : head.Finish();
  summary.Samples = samples.Finish();
  return true;
}

bool ChunkRecord(std::string_view file, const SetupChunk& chunk, std::string& record) {
  record = std::string();
  return AppendChunkRecord(file, chunk, record);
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
