#pragma once
// Small helpers for the builder tests: a fake stub image and a plain walk over a volume's bytes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/chunk.h"
#include "package/package_format.h"

// A zlib stream inflated or made; a zlib error fails the test and gives "".
inline std::string Inflated(const std::string& body) {
  std::string out;
  EZLibError error = DecompressChunk(body, out);
  EXPECT_FALSE(error) << error.Text();
  return out;
}
inline std::string Compressed(const std::string& record, int level) {
  std::string out;
  EZLibError error = CompressChunk(record, level, out);
  EXPECT_FALSE(error) << error.Text();
  return out;
}

// An image that passes as an executable: "MZ" at 0, its PE header at 256 (and the DOS header
// pointing there), zeros where PackageEnd goes. At least 512 bytes.
inline std::string FakeStub(size_t size = 1024) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char('A' + i % 23);
  s.replace(0, 2, "MZ");
  PutLe32(reinterpret_cast<uint8_t*>(s.data()) + 0x3C, 256);
  s.replace(248, 8, std::string(8, '\0'));
  s.replace(256, 4, std::string("PE\0\0", 4));
  return s;
}

// Incompressible bytes, the same for the same seed.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

inline TPackTrailer TrailerAtEnd(const std::string& volume) {
  return DecodeTrailer(reinterpret_cast<const uint8_t*>(volume.data()) + volume.size() -
                       TrailerBytes);
}

inline uint32_t Le32At(const std::string& bytes, size_t offset) {
  return GetLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

struct RawChunk {
  int32_t Length;
  std::string Body;
};

// The chunks between `start` and the trailer; the walk must end exactly at the trailer.
inline bool WalkChunks(const std::string& volume, size_t start, std::vector<RawChunk>& chunks) {
  size_t end = volume.size() - TrailerBytes;
  size_t pos = start;
  while (pos < end) {
    if (end - pos < 4) return false;
    int32_t length = int32_t(Le32At(volume, pos));
    size_t n = length < 0 ? size_t(-int64_t(length)) : size_t(length);
    if (n > end - pos - 4) return false;
    chunks.push_back({length, volume.substr(pos + 4, n)});
    pos += 4 + n;
  }
  return pos == end;
}
