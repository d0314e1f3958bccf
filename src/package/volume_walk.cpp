// The checksum test and the chunk walk of one volume.
#include "package/volume_walk.h"

#include <zlib.h>

#include "package/package_reader.h"
#include "util/buffer.h"
#include "util/function_ref.h"

namespace {
// ReadPieces reads at most this many bytes per call before it runs the pump.
constexpr size_t ReadPiece = 65536;

// False when the body cannot be read whole (the volume shrank or the medium failed) or does not
// inflate (error says why).
bool FileChunk(ByteSource& file, uint64_t offset, uint64_t size, bool compressed,
               FunctionRef<void()> pump,
               FunctionRef<void(std::string& record)> onRecord, EZLibError& error) {
  std::string record;
  // A size over MaxChunkBytes, or a buffer that TryResize cannot give, is reported as a zlib
  // memory error through error.
  if (size > MaxChunkBytes || !TryResize(record, size_t(size))) {
    error = EZLibError{Z_MEM_ERROR};
    return false;
  }
  // A short read returns false with error left clear, as WalkFileChunks set it.
  if (!ReadPieces(file, offset, record, size_t(size), pump)) return false;
  if (compressed) {
    std::string inflated;
    error = DecompressChunk(record, inflated, pump, MaxChunkBytes);
    if (error) return false;
    // onRecord always gets the inflated bytes in a local string, so it may move them out.
    record = std::move(inflated);
  }
  onRecord(record);
  return true;
}
}  // namespace

TVolumeCheck CheckVolume(ByteSource& file) {
  TVolumeCheck check;
  check.Trailer = ReadTrailer(file);
  uint32_t sum = PackageChecksum(file, check.Trailer.TrailerSize);
  // NoChecksum on either side, computed or stored, counts as a match.
  check.PackageOk = sum == check.Trailer.Checksum || sum == NoChecksum ||
                    check.Trailer.Checksum == NoChecksum;
  check.End = file.Size();
  // Only an executable carries a package end; 0, or a value not inside the file, leaves End at the
  // file size.
  uint64_t packageEnd = IsPortableExecutable(file) ? ReadPackageEnd(file) : 0;
  if (packageEnd > 0 && packageEnd < check.End) check.End = packageEnd;
  TrailerLocation trailer = LocateTrailer(file);
  // DataEnd is set only when the located trailer ends at this same End; otherwise it is 0, and
  // WalkFileChunks then refuses any chunk it meets.
  check.DataEnd = trailer.Found && trailer.PackageEnd == check.End ? trailer.Offset : 0;
  return check;
}

bool ReadPieces(ByteSource& file, uint64_t offset, std::string& buffer, size_t count,
                FunctionRef<void()> pump) {
  if (count > buffer.size()) return false;
  size_t done = 0;
  while (done < count) {
    // Example: count 150000 reads pieces of 65536, 65536 and 18928 bytes.
    size_t piece = count - done < ReadPiece ? count - done : ReadPiece;
    size_t got = file.ReadAt(offset + done, &buffer[done], piece);
    done += got;
    // The pump runs after every piece, the short one included, before the failure is returned.
    if (pump) pump();
    if (got != piece) return false;
  }
  return true;
}

bool WalkFileChunks(ByteSource& file, const TVolumeCheck& volume, TChunkCursor& cursor,
                    FunctionRef<void()> pump,
                    FunctionRef<void(std::string& record)> onRecord,
                    EZLibError& error) {
  error = {};
  const uint64_t end = volume.End;
  uint64_t pos = volume.Trailer.PackageStart;
  // Testing pos < end first keeps end - pos from wrapping around.
  while (pos < end && end - pos > uint64_t(TrailerBytes)) {
    if (pump) pump();
    uint8_t word[4];
    if (file.ReadAt(pos, word, 4) != 4) return false;
    // The length is signed: negative marks a body stored as it is, positive a compressed one, and
    // its magnitude is the body size; widening to 64 bits lets even the lowest 32-bit value be
    // negated.
    int64_t length = int32_t(GetLe32(word));
    uint64_t size = uint64_t(length < 0 ? -length : length);
    uint64_t body = pos + 4;
    // Comparing against DataEnd - body keeps a huge size from overflowing pos; a body reaching
    // past DataEnd would take trailer bytes for content.
    if (body > volume.DataEnd || size > volume.DataEnd - body) return false;
    pos = body + size;
    ++cursor.Chunks;
    // pos is then just past the header blocks; with the cursor carried over, later volumes count
    // past BlockCount and never set this again.
    if (cursor.Chunks == volume.Trailer.BlockCount) cursor.DataStart = uint32_t(pos);
    if (cursor.Chunks <= volume.Trailer.BlockCount) continue;  // header blocks: read already
    if (!FileChunk(file, body, size, length > 0, pump, onRecord, error)) return false;
  }
  return true;
}
