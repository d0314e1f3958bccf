// Decoding of package tokens: hexadecimal digits shifted by 50, a check byte and an XOR key.
#include <algorithm>
#include <chrono>

#include "package/package_reader.h"

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Pairs of characters (the last may stand alone) read as hexadecimal; anything else is 0xFF.
std::string HexGroups(const std::string& shifted) {
  std::string bytes;
  for (size_t i = 0; i < shifted.size(); i += 2) {
    int value = 0;
    size_t end = std::min(i + 2, shifted.size());
    for (size_t j = i; j < end && value >= 0; ++j) {
      int digit = HexDigit(shifted[j]);
      value = digit < 0 ? -1 : value * 16 + digit;
    }
    bytes.push_back(char(value < 0 ? 0xFF : value));
  }
  return bytes;
}

uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A failed token must never equal another one. Seeding from the clock alone would repeat the
// number for two failures within one clock tick, so a call counter is mixed in and a value
// equal to the previous one is moved on.
std::string FailedTokenText() {
  static uint64_t calls = 0;
  static int64_t last = -1;
  uint64_t clock = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  int64_t value = int64_t(SplitMix64(clock ^ SplitMix64(++calls)) % 99999);
  if (value == last) value = (value + 1) % 99999;
  last = value;
  return std::to_string(value);
}
}  // namespace

std::string DecodeToken(const std::string& text) {
  std::string shifted = text;
  for (char& c : shifted) c = char(uint8_t(c) - 50);
  std::string d = HexGroups(shifted);
  auto at = [&d](size_t i) { return uint8_t(d[i]); };
  size_t n = d.size();
  if (n <= 4) return FailedTokenText();
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    if (i != n - 2) sum = uint8_t(sum + at(i));
  if (sum != at(n - 2)) return FailedTokenText();
  uint8_t key = at(0) ^ at(n - 1);
  for (size_t i = 1; i + 1 < n; ++i) d[i] = char(at(i) ^ key);
  size_t start = size_t(at(1)) + 3;
  int64_t count = int64_t(n) - at(1) - at(2) - 4;
  if (start >= n || count <= 0) return std::string();
  size_t stop = std::min(n, start + size_t(count));
  return d.substr(start, stop - start);
}
