/*
 * Converts the package trailer between its structure and its 74 stored bytes, each field at the
 * offset the header lists and every multi-byte number little-endian. The two functions mirror each
 * other field by field, so a trailer that is encoded and then decoded compares equal to the
 * original.
 */
#include "package/package_format.h"

#include <cstring>

std::array<uint8_t, TrailerBytes> EncodeTrailer(const TPackTrailer& t) {
  std::array<uint8_t, TrailerBytes> b{};
  b[0] = t.Reserved0;
  b[1] = t.BlockCount;
  b[2] = uint8_t(t.Padding);
  b[3] = uint8_t(t.Padding >> 8);
  PutLe32(&b[4], t.PackageStart);
  PutLe32(&b[8], uint32_t(t.FilesCount));
  PutLe32(&b[12], t.Magic);
  PutLe32(&b[16], t.Checksum);
  std::memcpy(&b[20], t.Reserved20.data(), 8);
  // Nine 32-bit entries fill bytes 28 to 63, so the single-byte fields start at 64.
  for (int i = 0; i < 9; ++i) PutLe32(&b[28 + 4 * i], t.SpaceNeeded[i]);
  b[64] = t.Reserved64;
  b[65] = t.Options;
  b[66] = t.DownloadMode;
  b[67] = t.AskBeforeDownload;
  b[68] = t.CreateAgent;
  b[69] = t.IsAgent;
  // The size word at 70 is the last field: bytes 70 to 73 end the 74-byte layout.
  PutLe32(&b[70], t.TrailerSize);
  return b;
}

TPackTrailer DecodeTrailer(const uint8_t* b) {
  TPackTrailer t;
  t.Reserved0 = b[0];
  t.BlockCount = b[1];
  t.Padding = uint16_t(b[2] | b[3] << 8);
  t.PackageStart = GetLe32(&b[4]);
  t.FilesCount = int32_t(GetLe32(&b[8]));
  t.Magic = GetLe32(&b[12]);
  t.Checksum = GetLe32(&b[16]);
  std::memcpy(t.Reserved20.data(), &b[20], 8);
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = GetLe32(&b[28 + 4 * i]);
  t.Reserved64 = b[64];
  t.Options = b[65];
  t.DownloadMode = b[66];
  t.AskBeforeDownload = b[67];
  t.CreateAgent = b[68];
  t.IsAgent = b[69];
  t.TrailerSize = GetLe32(&b[70]);
  return t;
}
