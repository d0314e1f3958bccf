// A delta as outside data: the header reader and the patcher must refuse what is out of bounds,
// never write more than the header's NEW size, and, when they succeed, give exactly that size.
// The first byte chooses the form: 0 takes the rest as a whole delta file; otherwise two bytes
// of NEW size and the rest as records, deflated behind a valid header, so that the fuzzer
// reaches the records without having to forge a zlib stream. The base holds a raw and a
// compressed chunk at offsets 0 and 9.
#include <zlib.h>

#include <string>

#include "fuzz_check.h"
#include "package/byte_source.h"
#include "package/chunk.h"
#include "package/delta_patch.h"
#include "package/package_format.h"

namespace {
std::string Le32(int32_t v) {
  std::string s(4, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(s.data()), uint32_t(v));
  return s;
}

const std::string& Base() {
  static const std::string base = [] {
    std::string content = "|a.txt|1|" + std::string(1, '\0') + "hello, hello, hello";
    std::string packed;
    CompressChunk(content, 9, packed);
    return Le32(-5) + "abcde" + Le32(int32_t(packed.size())) + packed + "trailer";
  }();
  return base;
}

std::string Wrapped(const uint8_t* data, size_t size) {
  TDeltaHeader header;
  header.OldSize = Base().size();
  header.NewSize = size < 2 ? 0 : uint64_t(data[0]) | uint64_t(data[1]) << 8;
  header.Flags = DeltaUsesDeflate;
  header.ZlibVersion = zlibVersion();
  std::string records(reinterpret_cast<const char*>(data) + (size < 2 ? size : 2),
                      size < 2 ? 0 : size - 2);
  std::string packed;
  CompressChunk(records, 1, packed);
  return EncodeDeltaHeader(header) + packed;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string delta = data[0] == 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                   : Wrapped(data + 1, size - 1);
  MemorySource deltaSource(delta), baseSource(Base());
  uint64_t written = 0;
  TDeltaHeader header;
  DeltaError error = ApplyDelta(deltaSource, baseSource,
                                [&](const uint8_t*, size_t n) {
                                  written += n;
                                  return true;
                                },
                                header);
  Check(written <= header.NewSize);
  if (error == DeltaError::None) Check(written == header.NewSize);
  return 0;
}
