#pragma once
// The patcher: rebuilds NEW from OLD (the base) and a delta, streaming. NEW leaves through a
// sink piece by piece; memory stays within the old content one chunk is patched from plus
// buffers of a few hundred kilobytes. The builder keeps that content within NEW's largest chunk
// (and room for headers); the patcher refuses more than MaxChunkBytes, whatever the delta says.
// Every length, offset and count read from the delta is bounded before it is used: a value
// that points outside OLD, outside the record or beyond NEW stops the rebuild.
// The caller checks NEW's SHA-256 (named in the header) on what the sink received.
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/byte_source.h"
#include "package/delta_format.h"
#include "util/function_ref.h"

enum class DeltaError {
  None,
  NotDelta,       // no delta header of this version
  Damaged,        // the records do not inflate, or a value is out of bounds
  Truncated,      // the delta ended before its End record
  WrongBase,      // OLD is not the size the header names
  NotApplicable,  // deflated by another zlib version
  TooLarge,       // the memory for an old chunk's content cannot be had
  SinkFailed,     // the sink refused bytes (disk full, ...)
};
const char* DeltaErrorText(DeltaError error);

// The sink's false stops the rebuild. Sink and pump are called during ApplyDelta only.
using DeltaSink = FunctionRef<bool(const uint8_t* data, size_t size)>;

// Reads the header only; NotDelta, Damaged or Truncated when it cannot be read.
DeltaError ReadDeltaHeader(ByteSource& delta, TDeltaHeader& header, size_t& headerBytes);

// Rebuilds NEW; header is filled in as far as it was read. pump runs between pieces.
DeltaError ApplyDelta(ByteSource& delta, ByteSource& base, DeltaSink sink,
                      TDeltaHeader& header, FunctionRef<void()> pump = {});
