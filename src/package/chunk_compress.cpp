// Compression is the builder's side only; kept apart from chunk.cpp so that the stub, which
// only inflates, never links zlib's deflate.
#include <zlib.h>

#include <algorithm>

#include "package/chunk.h"

EZLibError CompressChunk(const std::string& record, int level, std::string& out) {
  uLongf size = compressBound(uLong(record.size()));
  out.assign(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(record.data()), uLong(record.size()),
                     std::clamp(level, 0, 9));
  out.resize(rc == Z_OK ? size : 0);
  return EZLibError{rc};
}
