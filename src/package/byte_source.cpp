/*
 * Gives file bytes and memory bytes the same random-access read. Each ReadAt clamps count to what
 * lies between offset and the recorded size, and returns 0 at or past the end.
 */
#include "package/byte_source.h"

#include <cstring>

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (offset >= size_) return 0;
  size_t n = count < size_ - offset ? count : size_t(size_ - offset);
  std::memcpy(buffer, data_ + offset, n);
  return n;
}

bool SeekFile64(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, int64_t(offset), SEEK_SET) == 0;
#else
  return fseeko(f, off_t(offset), SEEK_SET) == 0;
#endif
}

namespace {
// Leaves the stream at its end. A failed seek or a negative position counts as size 0, so such a
// file reads as empty.
uint64_t SizeOf(std::FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
  int64_t n = _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  int64_t n = ftello(f);
#endif
  return n > 0 ? uint64_t(n) : 0;
}
}  // namespace

// fopen shares the file with other readers and writers on both platforms (the C runtime of
// Windows opens without deny flags).
FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  if (file_) size_ = SizeOf(file_);
}

FileSource::FileSource(std::FILE* file) : file_(file) {
  if (file_) size_ = SizeOf(file_);
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (!file_ || offset >= size_) return 0;
  if (count > size_ - offset) count = size_t(size_ - offset);
  // Seeking before every read is needed because SizeOf left the stream at its end and reads may
  // come at any offset.
  if (!SeekFile64(file_, offset)) return 0;
  return std::fread(buffer, 1, count, file_);
}
