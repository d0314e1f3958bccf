/*
 * Walks a package volume by volume and chunk by chunk, handing each volume and chunk to the
 * caller's visitor. WalkPackage derives each volume's path and calls WalkVolume. WalkVolume uses
 * OpenVolume to check the trailer and bounds, then calls ReadChunk until no more than a trailer's
 * size is left. One WalkState is shared by all volumes: it numbers chunks over the whole set,
 * holds volume 1's BlockCount so that the first chunks count as header blocks, and records a stop
 * asked for by the visitor. A file chunk that fails to inflate does not end the walk: the failure
 * is kept in the chunk's Error and Start.
 */
#include "inspecting/package_walk.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "common/utf8_path.h"
#include "package/byte_source.h"
#include "package/chunk.h"
#include "package/package_reader.h"

namespace {
// Lives for the whole walk, so chunk numbers run on across volumes; blockCount is replaced from
// volume 1's trailer before any chunk of the set is read.
struct WalkState {
  int chunkCounter = 0;
  int blockCount = 2;
  bool stopped = false;
};

// End is PackageEnd when the executable header sets one, otherwise the file size. The checks run
// in this order: End within the file, the magic number, then the trailer size and PackageStart.
bool OpenVolume(FileSource& file, VolumeView& v, std::string& error) {
  std::string name = "volume " + std::to_string(v.Number) + " (" + v.Path + ")";
  if (!file.IsOpen()) {
    error = name + ": cannot read the file";
    return false;
  }
  v.FileSize = file.Size();
  v.Executable = IsPortableExecutable(file);
  v.PackageEnd = v.Executable ? ReadPackageEnd(file) : 0;
  v.End = v.PackageEnd > 0 ? v.PackageEnd : v.FileSize;
  v.Trailer = ReadTrailer(file);
  if (v.End > v.FileSize) {
    error = name + ": PackageEnd " + std::to_string(v.End) + " lies beyond the file";
    return false;
  }
  if (v.Trailer.Magic != PackageMagic) {
    error = name + ": no setup package (magic number missing)";
    return false;
  }
  uint32_t trailerSize = v.Trailer.TrailerSize;
  // Testing End < trailerSize first keeps End - trailerSize from wrapping; with End 1000 and
  // TrailerSize 40, PackageStart may be at most 960, which is where the trailer begins.
  if (trailerSize < 8 || v.End < trailerSize || v.Trailer.PackageStart > v.End - trailerSize) {
    error = name + ": PackageStart " + std::to_string(v.Trailer.PackageStart) +
            " lies beyond the package";
    return false;
  }
  // Computed only once the bounds hold, so the checksum never reads outside the package.
  v.ComputedChecksum = PackageChecksum(file, v.Trailer.TrailerSize);
  return true;
}

// Bytes of a failing record kept to name its file: the header comes first in the record, so
// damage further on leaves the name readable.
constexpr size_t KeptStart = 65536;

// The result is appended to an existing error text, hence the leading space. Z_BUF_ERROR here
// means the input ran out before the stream ended.
std::string ZLibReason(int rc, const char* message) {
  if (rc == Z_BUF_ERROR) return " (the stream ends early)";
  if (!message) return "";
  std::string text = message;
  return text == "incorrect data check" ? " (Adler-32 mismatch)" : " (" + text + ")";
}

// Inflates a chunk that failed once more, keeping only its start, to tell how and where it
// fails: zlib's own message and the record header.
void Diagnose(const std::string& body, ChunkView& c) {
  // One 64 KiB sink is reused on every pass: only the first KeptStart bytes are kept, the rest is
  // counted and dropped. The loop ends on any result other than Z_OK, or once more than
  // MaxChunkBody bytes have come out, so a stream that inflates without end cannot keep it
  // running.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = uInt(body.size());
  std::vector<char> sink(KeptStart);
  uint64_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK && total <= MaxChunkBody) {
    z.next_out = reinterpret_cast<Bytef*>(sink.data());
    z.avail_out = uInt(sink.size());
    rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = sink.size() - z.avail_out;
    // Caps Start at KeptStart bytes in total, even when a later pass fills the whole sink.
    if (c.Start.size() < KeptStart)
      c.Start.append(sink.data(), std::min(produced, KeptStart - c.Start.size()));
    total += produced;
  }
  if (rc != Z_STREAM_END) c.Error += ZLibReason(rc, z.msg);
  inflateEnd(&z);
}

bool ReadChunk(FileSource& file, const VolumeView& v, uint64_t& pos, WalkState& s,
               ChunkView& c, std::string& error) {
  uint8_t word[4];
  // Chunks must end where the trailer begins. pos starts at PackageStart, which OpenVolume keeps
  // at or below limit, and every chunk read keeps pos + 4 + n at or below limit, so limit - pos
  // never wraps.
  uint64_t limit = v.End - v.Trailer.TrailerSize;
  std::string where = "volume " + std::to_string(v.Number) + " offset " + std::to_string(pos);
  if (limit - pos < 4 || file.ReadAt(pos, word, 4) != 4) {
    error = where + ": chunk length cut short";
    return false;
  }
  // The length word is a signed little-endian 32-bit value. A positive value is a zlib stream of
  // that many bytes; zero or a negative value is a raw body, kept as it is, whose size is the
  // magnitude (-5000 gives 5000 bytes).
  c = {v.Number, ++s.chunkCounter, pos, int32_t(GetLe32(word)), false, "", "", ""};
  // Negating in 64 bits keeps INT32_MIN from overflowing: -(-2147483648) becomes 2147483648.
  uint64_t n = c.Length < 0 ? uint64_t(-int64_t(c.Length)) : uint64_t(c.Length);
  // Written as a subtraction from the space left, so a huge length cannot overflow pos + 4 + n;
  // MaxChunkBody also caps how much memory the body string can ask for.
  if (n > limit - pos - 4 || n > MaxChunkBody) {
    error = where + ": chunk of " + std::to_string(n) + " bytes runs past the package end";
    return false;
  }
  std::string body(size_t(n), '\0');
  if (file.ReadAt(pos + 4, body.data(), body.size()) != body.size()) {
    error = where + ": cannot read the chunk";
    return false;
  }
  pos += 4 + n;
  // chunkCounter starts at 1 on volume 1, so header blocks are exactly its first BlockCount
  // chunks; chunks of later volumes are never header blocks.
  c.Header = v.Number == 1 && c.Index <= s.blockCount;
  if (c.Header || c.Length <= 0) {
    c.Body = std::move(body);
    return true;
  }
  // On failure the inflate is repeated by Diagnose, which adds zlib's own reason and the readable
  // start of the record.
  if (EZLibError e = DecompressChunk(body, c.Body, {}, MaxChunkBody)) {
    c.Error = e.Text();
    Diagnose(body, c);
  }
  return true;
}

// Visitor order per volume: Volume, then each chunk, then VolumeDone. The do-while reads at least
// one chunk, and goes on while more than TrailerSize bytes lie between pos and End.
bool WalkVolume(VolumeView& v, const PackageVisitor& visitor, WalkState& s, std::string& error) {
  // A volume that cannot be opened is reported by OpenVolume's IsOpen check as "cannot read the
  // file".
  FileSource file(OpenFile(v.Path, "rb"));
  if (!OpenVolume(file, v, error)) return false;
  if (v.Number == 1) s.blockCount = v.Trailer.BlockCount;
  if (visitor.Volume) visitor.Volume(v);
  uint64_t pos = v.Trailer.PackageStart;
  // As the stub does: a chunk, then go on while more than a trailer's size remains.
  do {
    ChunkView c;
    if (!ReadChunk(file, v, pos, s, c, error)) return false;
    // A stop from the visitor skips VolumeDone for this volume and, through stopped, every later
    // volume.
    if (visitor.Chunk && !visitor.Chunk(c)) {
      s.stopped = true;
      return true;
    }
  } while (v.End - pos > v.Trailer.TrailerSize);
  v.StrayBytes = v.End - v.Trailer.TrailerSize - pos;
  if (visitor.VolumeDone) visitor.VolumeDone(v);
  return true;
}
}  // namespace

// Volume 1 is the given path; volume n is named from its base name with VolumeFileName. The walk
// moves on while the current trailer sets OptMoreVolumes. It returns false on the first structural
// error, and true when the set ends or the visitor stops it.
bool WalkPackage(const std::string& firstVolume, const PackageVisitor& visitor,
                 std::string& error) {
  WalkState state;
  std::string base = VolumeBaseName(firstVolume);
  for (int number = 1;; ++number) {
    VolumeView v;
    v.Number = number;
    v.Path = number == 1 ? firstVolume : VolumeFileName(base, number);
    if (!WalkVolume(v, visitor, state, error)) return false;
    if (state.stopped || !(v.Trailer.Options & OptMoreVolumes)) return true;
  }
}
