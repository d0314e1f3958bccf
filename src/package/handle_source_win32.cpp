/*
 * Serves reads from a borrowed handle at explicit offsets, bounded by the size read once at
 * construction; a null, invalid or empty handle gives size 0, so every read returns 0.
 */
#include "package/handle_source_win32.h"

HandleSource::HandleSource(HANDLE file) : file_(file) {
  LARGE_INTEGER size{};
  if (file_ != INVALID_HANDLE_VALUE && file_ != nullptr && GetFileSizeEx(file_, &size) &&
      size.QuadPart > 0)
    size_ = uint64_t(size.QuadPart);
}

size_t HandleSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (offset >= size_) return 0;
  if (count > size_ - offset) count = size_t(size_ - offset);
  // One read at the offset; the handle's own file position is not relied on by anyone else.
  OVERLAPPED at{};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  size_t done = 0;
  while (done < count) {
    // At most 1 GiB per request keeps the count within a DWORD; a failed or empty read ends the
    // loop, and the short count tells the caller.
    DWORD want = DWORD(count - done > 0x40000000u ? 0x40000000u : count - done);
    DWORD got = 0;
    if (!ReadFile(file_, static_cast<char*>(buffer) + done, want, &got, &at) || got == 0) break;
    done += got;
    const uint64_t next = offset + done;
    at.Offset = DWORD(next);
    at.OffsetHigh = DWORD(next >> 32);
  }
  return done;
}
