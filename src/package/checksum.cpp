// The package checksum: an additive sum of 32-bit words, kept only for small files.
#include "package/package_reader.h"

uint32_t PackageChecksum(ByteSource& file, uint32_t trailerSize) {
  int64_t remaining = int64_t(file.Size());
  if (remaining > int64_t(ChecksumSizeLimit)) return NoChecksum;
  uint32_t lowEnd = 0;
  uint8_t word[4];
  // Only the low word of PackageEnd counts here; the file is small anyway.
  if (IsPortableExecutable(file) && file.ReadAt(PackageEndLowOffset, word, 4) == 4)
    lowEnd = GetLe32(word);
  if (lowEnd > 0) remaining = lowEnd;
  remaining -= trailerSize;
  uint64_t offset = 0;
  if (lowEnd > 0) {
    remaining -= 512;
    offset = 512;
  }
  uint32_t sum = 0;
  uint8_t block[4096];
  for (;;) {
    size_t got = file.ReadAt(offset, block, sizeof block);
    offset += got;
    for (size_t i = 0; i + 4 <= got; i += 4) {
      remaining -= 4;
      if (remaining > 4) sum += GetLe32(block + i);
    }
    if (remaining > 4) sum += NoChecksum;
    if (got < sizeof block) break;
  }
  return sum;
}

uint32_t PackageChecksum(const std::string& fileName, uint32_t trailerSize) {
  FileSource file(fileName);
  if (!file.IsOpen()) return 0;
  return PackageChecksum(file, trailerSize);
}
