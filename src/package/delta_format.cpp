/*
 * Writes and parses the fixed delta header and decides whether this side's zlib can apply the
 * delta. Encode writes magic, version, the two sizes and hashes, three deflate bytes, flags and a
 * length-prefixed version text. Decode reads the same offsets back and bounds every field before
 * it fills in the caller's values.
 */
#include "package/delta_format.h"

#include <cstring>

#include "package/package_format.h"

namespace {
// Appends, while PutLe32 writes into bytes that already exist; this is why the encoder reserves
// the first 8 bytes up front.
void PutLe64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
}
uint64_t GetLe64(const uint8_t* p) {
  return uint64_t(GetLe32(p)) | uint64_t(GetLe32(p + 4)) << 32;
}
// These ranges are the ones deflateInit2 accepts for window bits, memory level and strategy.
bool ValidDeflate(const TDeflateParams& d) {
  return d.WindowBits >= 9 && d.WindowBits <= 15 && d.MemLevel >= 1 && d.MemLevel <= 9 &&
         d.Strategy >= 0 && d.Strategy <= 4;
}
}  // namespace

// Byte offsets: magic 0, version 4, OldSize 8, OldSha256 16, NewSize 48, NewSha256 56, window bits
// 88, memory level 89, strategy 90, flags 91, text length 92, text from 93.
std::string EncodeDeltaHeader(const TDeltaHeader& h) {
  std::string out(8, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(out.data()), DeltaMagic);
  PutLe32(reinterpret_cast<uint8_t*>(out.data()) + 4, DeltaVersion);
  PutLe64(out, h.OldSize);
  out.append(reinterpret_cast<const char*>(h.OldSha256.data()), 32);
  PutLe64(out, h.NewSize);
  out.append(reinterpret_cast<const char*>(h.NewSha256.data()), 32);
  out += char(h.Deflate.WindowBits);
  out += char(h.Deflate.MemLevel);
  out += char(h.Deflate.Strategy);
  out += char(h.Flags);
  // The text is cut to 31 bytes, so its length fits one byte and the decoder's limit accepts it.
  std::string version = h.ZlibVersion.substr(0, MaxZlibVersionText);
  out += char(version.size());
  return out + version;
}

DeltaHeaderResult DecodeDeltaHeader(const uint8_t* bytes, size_t size, TDeltaHeader& h,
                                    size_t& headerBytes) {
  // Magic and version are checked before the full length, so a short file with the wrong magic is
  // reported as NotDelta, not as Truncated.
  if (size < 8) return DeltaHeaderResult::Truncated;
  if (GetLe32(bytes) != DeltaMagic) return DeltaHeaderResult::NotDelta;
  if (GetLe32(bytes + 4) != DeltaVersion) return DeltaHeaderResult::OtherVersion;
  if (size < DeltaFixedHeaderBytes) return DeltaHeaderResult::Truncated;
  h.OldSize = GetLe64(bytes + 8);
  std::memcpy(h.OldSha256.data(), bytes + 16, 32);
  h.NewSize = GetLe64(bytes + 48);
  std::memcpy(h.NewSha256.data(), bytes + 56, 32);
  // Level is left at 0 because each Rechunk record carries its own level.
  h.Deflate = TDeflateParams{0, bytes[88], bytes[89], bytes[90]};
  h.Flags = bytes[91];
  size_t versionLength = bytes[92];
  if (h.OldSize > MaxDeltaFileSize || h.NewSize > MaxDeltaFileSize || !ValidDeflate(h.Deflate) ||
      versionLength > MaxZlibVersionText || (h.Flags & ~DeltaUsesDeflate) != 0)
    return DeltaHeaderResult::Damaged;
  // This subtraction cannot underflow, since size is at least 93 at this point.
  if (size - DeltaFixedHeaderBytes < versionLength) return DeltaHeaderResult::Truncated;
  h.ZlibVersion.assign(reinterpret_cast<const char*>(bytes) + DeltaFixedHeaderBytes,
                       versionLength);
  headerBytes = DeltaFixedHeaderBytes + versionLength;
  return DeltaHeaderResult::Ok;
}

// The version texts must match exactly, character for character.
bool DeltaApplicable(const TDeltaHeader& header, const std::string& zlibVersion) {
  return !(header.Flags & DeltaUsesDeflate) || header.ZlibVersion == zlibVersion;
}
