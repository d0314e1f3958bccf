// The rule for shortcuts an update may remove.
#include "agent/shortcut_rule.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t LongestPath = 259;  // MAX_PATH less the terminating zero

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameAscii(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:\" followed by plain steps separated by single backslashes. A step is not plain when it
// is empty, holds only dots and blanks ("." and ".." among them), or ends in a dot or a blank
// (which the system strips), or holds a character a file name cannot.
bool IsPlainLocalPath(const std::string& path) {
  if (path.size() < 4 || path.size() > LongestPath || !IsDriveLetter(path[0]) ||
      path[1] != ':' || path[2] != '\\')
    return false;
  size_t stepStart = 3;
  bool onlyDots = true;
  for (size_t i = 3; i <= path.size(); ++i) {
    const char c = i < path.size() ? path[i] : '\\';
    if (c == '\\') {
      const char last = path[i - 1];
      if (i == stepStart || onlyDots || last == '.' || last == ' ') return false;
      stepStart = i + 1;
      onlyDots = true;
    } else if (uint8_t(c) < 32 || std::strchr(":*?\"<>|/", c)) {
      return false;
    } else if (c != '.' && c != ' ') {
      onlyDots = false;
    }
  }
  return true;
}

}  // namespace

bool IsRemovableShortcut(const std::string& path, const std::vector<std::string>& folders) {
  if (!IsPlainLocalPath(path)) return false;
  const size_t nameStart = path.rfind('\\') + 1;
  if (path.size() - nameStart <= 4 || !SameAscii(path.c_str() + path.size() - 4, ".lnk", 4))
    return false;
  for (const std::string& folder : folders) {
    size_t n = folder.size();
    while (n > 3 && folder[n - 1] == '\\') --n;
    // A drive root is no shortcut folder: it would admit every shortcut on the drive.
    if (!IsPlainLocalPath(folder.substr(0, n))) continue;
    if (path.size() > n + 1 && path[n] == '\\' && SameAscii(path.data(), folder.data(), n))
      return true;
  }
  return false;
}
