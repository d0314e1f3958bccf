// Reversible scrambling of short texts. It hides a text from a casual look, nothing more: the
// key travels with the text as its first character after the mark.
#include <chrono>
#include <optional>
#include <random>

#include "util/text.h"

namespace {

constexpr std::string_view kMark = "Scrambled=01";

int RandomKey() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(ticks));
  return static_cast<int>(generator() % 90);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two digits per byte; anything else is not a hexadecimal text.
std::optional<std::string> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Byte i (from 1) is XORed with i + key at odd and i - key at even positions, so applying it
// twice with the same key gives the bytes back.
std::string Mix(std::string bytes, int key) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int offset = static_cast<int>((i + 1) & 0xFF) + key;
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ (offset & 0xFF));
    key = -key;
  }
  return bytes;
}

}  // namespace

std::string Scramble(const std::string& text, bool encode, bool hex) {
  if (text.empty()) return text;
  std::string work = text;
  if (hex && !encode) {
    std::optional<std::string> bytes = FromHex(text);
    if (!bytes) return text;  // not hexadecimal, so not a scrambled text either
    work = *bytes;
  }
  const bool scrambled = StartsWith(work, kMark);
  if (scrambled == encode) return text;  // already in the wanted form
  if (encode) {
    const int key = RandomKey() + 33;
    std::string out = std::string(kMark) + static_cast<char>(key) + Mix(work, key);
    return hex ? ToHex(out) : out;
  }
  // The mark alone carries no key and no bytes: it stands for the empty text.
  if (work.size() <= kMark.size()) return "";
  const int key = static_cast<unsigned char>(work[kMark.size()]);
  return Mix(work.substr(kMark.size() + 1), key);
}
