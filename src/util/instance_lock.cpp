// Single-instance lock names and the decision.
#include "util/instance_lock.h"

#include <cstdint>

namespace {
// Object names are limited to MAX_PATH characters, namespace prefix included.
constexpr size_t LongestName = 200;
}  // namespace

std::string InstanceLockName(const std::string& key) {
  std::string name;
  for (char c : key) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    name += c;
  }
  if (name.size() <= LongestName) return name;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the whole upper-cased key
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  name.resize(LongestName - 17);
  name += '#';
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789ABCDEF"[(hash >> shift) & 15];
  return name;
}

bool OtherInstanceRuns(bool windowFound, TLockState lock) {
  return windowFound && lock == TLockState::OtherInstance;
}
