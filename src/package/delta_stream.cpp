/*
 * Inflates the zlib stream of delta records that begins at a given offset of a ByteSource, and
 * serves reads from a 64 KiB output piece. State is heap-allocated with nothrow. A failed
 * allocation or inflateInit makes every read return false and makes Error report TooLarge. Errors
 * are kept in State, so after any false result Error tells why: a recorded Damaged, or else
 * Truncated. AtEnd is meant to be called after the End record, to prove that nothing follows it.
 */
#include "package/delta_stream.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "package/delta_patch.h"
#include "package/package_format.h"

namespace {
constexpr size_t Piece = 64 * 1024;
}  // namespace

// Kept on the heap because it holds two 64 KiB arrays.
struct DeltaStream::State {
  ByteSource& source;
  uint64_t next;  // the next file offset to read
  z_stream z{};
  bool open = false;
  bool ended = false;  // Z_STREAM_END seen
  DeltaError error = DeltaError::None;
  uint8_t in[Piece];
  uint8_t out[Piece];
  // out[outStart, outEnd) holds the inflated bytes that have not been read yet.
  size_t outStart = 0, outEnd = 0;
  State(ByteSource& s, uint64_t start) : source(s), next(start) {}
};

DeltaStream::DeltaStream(ByteSource& source, uint64_t start)
    : state_(new (std::nothrow) State(source, start)) {
  if (state_) state_->open = inflateInit(&state_->z) == Z_OK;
}

DeltaStream::~DeltaStream() {
  if (state_ && state_->open) inflateEnd(&state_->z);
}

DeltaError DeltaStream::Error() const {
  if (!state_ || !state_->open) return DeltaError::TooLarge;
  // A false result with no recorded error means the source ran out before the stream did.
  return state_->error != DeltaError::None ? state_->error : DeltaError::Truncated;
}

// Inflates the next piece; false at the stream's end, at the file's end or on damage.
bool DeltaStream::Refill() {
  State& s = *state_;
  s.outStart = s.outEnd = 0;
  // The loop repeats because inflate can consume input, such as the zlib header, without producing
  // any output.
  while (s.outEnd == 0) {
    if (s.ended) return false;
    if (s.z.avail_in == 0) {
      size_t got = s.source.ReadAt(s.next, s.in, Piece);
      // No error is recorded here, so Error reports Truncated.
      if (got == 0) return false;  // cut short: Truncated
      s.next += got;
      s.z.next_in = s.in;
      s.z.avail_in = uInt(got);
    }
    s.z.next_out = s.out;
    s.z.avail_out = uInt(Piece);
    // Z_BUF_ERROR only means no progress was possible, and the loop then fetches more input; any
    // other code except Z_OK and Z_STREAM_END is damage.
    int rc = inflate(&s.z, Z_NO_FLUSH);
    // Output produced together with the stream end is still served; the next Refill returns false
    // at the ended check.
    if (rc == Z_STREAM_END) {
      s.ended = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      s.error = DeltaError::Damaged;
      return false;
    }
    s.outEnd = Piece - s.z.avail_out;
  }
  return true;
}

bool DeltaStream::Read(void* buffer, size_t size) {
  if (!state_ || !state_->open) return false;
  State& s = *state_;
  auto* to = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    // A request larger than a piece is filled across several refills.
    if (s.outStart == s.outEnd && !Refill()) return false;
    size_t n = s.outEnd - s.outStart < size ? s.outEnd - s.outStart : size;
    std::memcpy(to, s.out + s.outStart, n);
    s.outStart += n;
    to += n;
    size -= n;
  }
  return true;
}

bool DeltaStream::Read32(uint32_t& value) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  value = GetLe32(b);
  return true;
}

bool DeltaStream::Read64(uint64_t& value) {
  uint8_t b[8];
  if (!Read(b, 8)) return false;
  value = uint64_t(GetLe32(b)) | uint64_t(GetLe32(b + 4)) << 32;
  return true;
}

// Example: the bytes 0xAC 0x02 give 0x2C | (2 << 7) = 300.
bool DeltaStream::ReadVarint(uint64_t& value) {
  value = 0;
  for (int i = 0; i < 10; ++i) {
    uint8_t b;
    if (!Read(&b, 1)) return false;
    // The tenth byte can hold only bit 63, so any value above 1 overflows.
    if (i == 9 && b > 1) break;  // beyond 64 bits
    value |= uint64_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return true;
  }
  // Also reached when all ten bytes have their high bit set.
  state_->error = DeltaError::Damaged;
  return false;
}

bool DeltaStream::AtEnd() {
  if (!state_ || !state_->open) return false;
  State& s = *state_;
  // Unread output means more records follow End.
  if (s.outStart != s.outEnd) return false;
  if (Refill()) {
    s.error = DeltaError::Damaged;  // more records after End
    return false;
  }
  if (!s.ended) {
    if (s.error == DeltaError::None) s.error = DeltaError::Truncated;
    return false;
  }
  uint8_t extra;
  // Leftover input in the piece, or any byte past the last one read, means bytes follow the
  // stream.
  if (s.z.avail_in != 0 || s.source.ReadAt(s.next, &extra, 1) != 0) {
    s.error = DeltaError::Damaged;  // bytes after the stream
    return false;
  }
  return true;
}
