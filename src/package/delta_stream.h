#pragma once
// The records of a delta: one zlib stream after the header, inflated piece by piece as the
// patcher reads it, never held whole.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "package/byte_source.h"

enum class DeltaError;

class DeltaStream {
public:
  DeltaStream(ByteSource& source, uint64_t start);
  ~DeltaStream();
  DeltaStream(const DeltaStream&) = delete;
  DeltaStream& operator=(const DeltaStream&) = delete;

  // Exactly size bytes, or false (Error says why).
  bool Read(void* buffer, size_t size);
  bool Read32(uint32_t& value);
  bool Read64(uint64_t& value);
  bool ReadVarint(uint64_t& value);  // false for more than 10 bytes or a value beyond 64 bits
  // True when the stream ended right here and the file ends with it.
  bool AtEnd();
  DeltaError Error() const;

private:
  bool Refill();
  struct State;
  std::unique_ptr<State> state_;
};
