#pragma once
// A package read through a handle the caller already holds: what is read is the file that
// handle opened, whatever its path names by then.
#include <windows.h>

#include "package/byte_source.h"

class HandleSource final : public ByteSource {
public:
  explicit HandleSource(HANDLE file);  // not taken over: the caller keeps and closes it
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
  HANDLE file_;
  uint64_t size_ = 0;
};
