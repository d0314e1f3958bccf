// Finding and reading the trailer that ends a package.
#include <algorithm>

#include "package/package_reader.h"

namespace {
bool ReadExact(ByteSource& file, uint64_t offset, void* buffer, size_t count) {
  return file.ReadAt(offset, buffer, count) == count;
}

bool ReadLe32At(ByteSource& file, uint64_t offset, uint32_t& value) {
  uint8_t b[4];
  if (!ReadExact(file, offset, b, 4)) return false;
  value = GetLe32(b);
  return true;
}
}  // namespace

bool IsPortableExecutable(ByteSource& file) {
  uint8_t mz[2], pe[2];
  return ReadExact(file, 0, mz, 2) && mz[0] == 'M' && mz[1] == 'Z' &&
         ReadExact(file, PeSignatureOffset, pe, 2) && pe[0] == 'P' && pe[1] == 'E';
}

uint64_t ReadPackageEnd(ByteSource& file) {
  uint32_t high = 0, low = 0;
  if (!IsPortableExecutable(file) || !ReadLe32At(file, PackageEndHighOffset, high) ||
      !ReadLe32At(file, PackageEndLowOffset, low))
    return 0;
  return uint64_t(high) << 32 | low;
}

TrailerLocation LocateTrailer(ByteSource& file) {
  TrailerLocation loc;
  uint64_t end = file.Size();
  uint64_t packageEnd = ReadPackageEnd(file);
  if (packageEnd > 0) {
    if (packageEnd > end) return loc;  // the header field points outside the file
    end = packageEnd;
  }
  uint32_t word = 0;
  if (end < 4 || !ReadLe32At(file, end - 4, word)) return loc;
  int32_t size = int32_t(word);
  if (size < 4 || uint64_t(size) > end) return loc;
  loc.Found = true;
  loc.PackageEnd = end;
  loc.Offset = end - uint64_t(size);
  loc.StoredSize = uint32_t(size);
  return loc;
}

namespace {
// A shorter trailer leaves its missing fields at zero; a longer one is read up to the fields
// this layout knows. TrailerSize then tells how much was taken.
TPackTrailer ReadTrailerAt(ByteSource& file, const TrailerLocation& loc) {
  if (!loc.Found) return TPackTrailer{};
  uint32_t n = std::min<uint32_t>(TrailerBytes, loc.StoredSize);
  uint8_t bytes[TrailerBytes] = {};
  file.ReadAt(loc.Offset, bytes, n - 4);
  TPackTrailer t = DecodeTrailer(bytes);
  t.TrailerSize = n;
  if (t.BlockCount == 0) t.BlockCount = 2;
  return t;
}
}  // namespace

TPackTrailer ReadTrailer(ByteSource& file) { return ReadTrailerAt(file, LocateTrailer(file)); }

TPackTrailer ReadTrailer(const std::string& fileName) {
  FileSource file(fileName);
  if (!file.IsOpen()) return TPackTrailer{};
  return ReadTrailer(file);
}
