#pragma once
// Byte layout of the setup package appended to the stub: header blocks at PackageStart, file
// chunks, and a trailer that ends the package. All numbers are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint32_t PackageMagic = 0x4A3B2C1D;
constexpr uint32_t NoChecksum = 1234;       // Checksum value meaning "not checked"
constexpr uint32_t ChecksumSizeLimit = 51200;  // larger files carry NoChecksum
constexpr int TrailerBytes = 74;            // size of the current trailer layout
constexpr int PackageEndHighOffset = 248;   // PackageEnd in the DOS stub area: high word first
constexpr int PackageEndLowOffset = 252;
constexpr int PeSignatureOffset = 256;      // the stub's "PE" stands at this fixed offset
// The largest chunk the stub holds in memory, compressed or inflated: a 32-bit process cannot
// afford more than a few of these at a time. The builder writes no larger ones.
constexpr size_t MaxChunkBytes = size_t(256) << 20;

// Options bits.
constexpr uint8_t OptConfirmTempDrive = 1 << 0;
constexpr uint8_t OptMoreVolumes = 1 << 1;
constexpr uint8_t OptSpanCd = 1 << 2;
constexpr uint8_t OptShowActivityBar = 1 << 3;
constexpr uint8_t OptAgentLog = 1 << 4;

struct TPackTrailer {
  uint8_t Reserved0 = 0;         // offset 0: the builder writes 1
  uint8_t BlockCount = 0;        // 1: header blocks (2 or 3)
  uint16_t Padding = 0;          // 2
  uint32_t PackageStart = 0;     // 4: first header block (first file chunk on later volumes)
  int32_t FilesCount = 0;        // 8: file chunks of the whole volume set
  uint32_t Magic = 0;            // 12
  uint32_t Checksum = 0;         // 16
  std::array<uint8_t, 8> Reserved20{};  // 20
  std::array<uint32_t, 9> SpaceNeeded{};  // 28: [0] unrounded, [i] for clusters of 256 << i
  uint8_t Reserved64 = 0;        // 64
  uint8_t Options = 0;           // 65
  uint8_t DownloadMode = 0;      // 66
  uint8_t AskBeforeDownload = 0; // 67
  uint8_t CreateAgent = 0;       // 68
  uint8_t IsAgent = 0;           // 69
  uint32_t TrailerSize = 0;      // 70

  bool operator==(const TPackTrailer&) const = default;
};

// Field-by-field conversion between the structure and its 74 stored bytes.
std::array<uint8_t, TrailerBytes> EncodeTrailer(const TPackTrailer& t);
TPackTrailer DecodeTrailer(const uint8_t* bytes);  // reads TrailerBytes bytes

inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
