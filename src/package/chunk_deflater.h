#pragma once
// Deflates a chunk's record as a stream, through fixed-size input and output pieces, so that
// the same content gives the same bytes however its producer hands it over. The delta builder
// checks a chunk with this very code before it records "deflate the patched content", and the
// patcher rebuilds the chunk with it: both must agree to the byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "util/function_ref.h"

struct TDeflateParams {
  int Level = 9;       // 0 to 9
  int WindowBits = 15;
  int MemLevel = 8;
  int Strategy = 0;    // Z_DEFAULT_STRATEGY
};

class ChunkDeflater {
public:
  using Sink = FunctionRef<bool(const uint8_t* data, size_t size)>;
  // The sink's false stops the deflater: Feed and Finish return false from then on. The sink
  // is kept, not copied: what it refers to must outlive the deflater.
  ChunkDeflater(const TDeflateParams& params, Sink sink);
  ~ChunkDeflater();
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;

  bool Feed(const uint8_t* data, size_t size);
  bool Finish();  // deflates what is left and ends the stream

private:
  struct State;
  bool Run(bool finish);
  bool StoredBlockOut(bool last);
  std::unique_ptr<State> state_;
};

// The whole record at once, for the builder; false when zlib fails.
bool DeflateRecord(const TDeflateParams& params, const uint8_t* data, size_t size,
                   std::string& out);
