// Compression is the builder's side only; kept apart from chunk.cpp so that the stub, which
// only inflates, never links zlib's deflate.
#include <zlib.h>

#include <algorithm>

#include "package/chunk.h"

std::string CompressChunk(const std::string& record, int level) {
  uLongf size = compressBound(uLong(record.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(record.data()), uLong(record.size()),
                     std::clamp(level, 0, 9));
  if (rc != Z_OK) throw EZLibError(rc, ZLibErrorText(rc));
  out.resize(size);
  return out;
}
