#pragma once
// SHA-256 (FIPS 180-4) in portable code, for the builder and the tests; the stub asks the
// system's crypto library instead and does not link this.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Sha256Digest = std::array<uint8_t, 32>;

// A running hash; a copy continues independently (the builder hashes a volume's bytes as they
// are written and finishes a copy with the volume's final trailer).
class Sha256 {
public:
  void Add(std::string_view bytes);
  Sha256Digest Finish() const;

private:
  void Block(const uint8_t* p);
  std::array<uint32_t, 8> h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> buffer_{};
  size_t used_ = 0;
  uint64_t total_ = 0;
};

Sha256Digest Sha256Of(std::string_view bytes);
inline Sha256Digest Sha256Of(const void* data, size_t size) {
  return Sha256Of(std::string_view(static_cast<const char*>(data), size));
}
std::string HexDigest(const Sha256Digest& digest);  // lower-case, 64 characters
