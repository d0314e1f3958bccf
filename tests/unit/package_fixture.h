#pragma once
// Test-side assembly of small package files: an optional executable header, header blocks,
// raw chunk bytes, a trailer of any stored size, and bytes appended after the package.
#include <cstdint>
#include <string>
#include <vector>

#include "package/package_format.h"

namespace fixture {

constexpr size_t StubSize = 512;

struct PackageParts {
  bool executable = true;           // "MZ" at 0 and "PE" at 256, StubSize bytes of image
  std::vector<std::string> blocks;  // header blocks, each written as length + bytes
  std::string chunks;               // bytes between the blocks and the trailer
  TPackTrailer trailer{};           // PackageStart and Magic are filled in unless overridden
  bool keepPackageStart = false;
  uint32_t storedTrailerSize = TrailerBytes;  // the trailer's size word
  bool writePackageEnd = false;     // set PackageEnd in the executable header
  std::string appended;             // after the package end
};

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}

inline std::string Block(const std::string& text) { return Le32(uint32_t(text.size())) + text; }

inline std::string Stub() {
  std::string image(StubSize, '\x90');
  image[0] = 'M';
  image[1] = 'Z';
  image.replace(PackageEndHighOffset, 8, 8, '\0');
  image.replace(PeSignatureOffset, 4, std::string("PE\0\0", 4));
  return image;
}

// The stored trailer: the encoded fields cut or padded to the stored size, then the size word.
inline std::string TrailerBytesOf(const TPackTrailer& t, uint32_t storedSize) {
  auto encoded = EncodeTrailer(t);
  std::string body(reinterpret_cast<const char*>(encoded.data()), TrailerBytes - 4);
  body.resize(storedSize - 4, '\xEE');
  return body + Le32(storedSize);
}

inline std::string BuildPackage(PackageParts p) {
  std::string file = p.executable ? Stub() : std::string();
  if (!p.keepPackageStart) p.trailer.PackageStart = uint32_t(file.size());
  for (const std::string& b : p.blocks) file += Block(b);
  file += p.chunks;
  file += TrailerBytesOf(p.trailer, p.storedTrailerSize);
  if (p.writePackageEnd) {
    uint64_t end = file.size();
    PutLe32(reinterpret_cast<uint8_t*>(&file[PackageEndHighOffset]), uint32_t(end >> 32));
    PutLe32(reinterpret_cast<uint8_t*>(&file[PackageEndLowOffset]), uint32_t(end));
  }
  return file + p.appended;
}

// A trailer with every field set to something non-zero, so that zeroed fields show.
inline TPackTrailer FullTrailer() {
  TPackTrailer t;
  t.Reserved0 = 1;
  t.BlockCount = 2;
  t.Padding = 0;
  t.FilesCount = 7;
  t.Magic = PackageMagic;
  t.Checksum = 0x01020304;
  for (int i = 0; i < 8; ++i) t.Reserved20[i] = uint8_t(0xA0 + i);
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = 1000u * (i + 1) + 1;
  t.Reserved64 = 0x5A;
  t.Options = 0x1F;
  t.DownloadMode = 1;
  t.AskBeforeDownload = 2;
  t.CreateAgent = 3;
  t.IsAgent = 4;
  t.TrailerSize = TrailerBytes;
  return t;
}

// The three header blocks of a typical package.
inline std::string LangBlockText() {
  return "\x02\x01" "English\x01" "Charset=0\x01" "s1=Unpacking\x01\x02";
}
inline std::string ConfigBlockText() {
  return "|http://updates.example/app/|Product.info|ProductAgent.exe|TOKEN|0|";
}
inline std::string DownloadBlockText() {
  return "|http://download.example/|Setup.exe|1|DLTOKEN|123456|";
}

inline PackageParts TypicalParts() {
  PackageParts p;
  p.blocks = {LangBlockText(), ConfigBlockText()};
  p.chunks = Le32(uint32_t(-5)) + std::string("|a|0", 4) + '\0';
  p.trailer = FullTrailer();
  return p;
}

}  // namespace fixture
