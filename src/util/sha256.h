#pragma once
// SHA-256 (FIPS 180-4), portable, for the builder and the tests: the delta format names its
// base and its result by this hash. Fed in pieces of any size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
  Sha256();
  void Update(const void* data, size_t size);
  Sha256Digest Final();  // the object starts over afterwards

private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes fed so far
};

Sha256Digest Sha256Of(const void* data, size_t size);
inline Sha256Digest Sha256Of(const std::string& bytes) {
  return Sha256Of(bytes.data(), bytes.size());
}
// Lower-case hexadecimal, 64 characters.
std::string Sha256Hex(const Sha256Digest& digest);
