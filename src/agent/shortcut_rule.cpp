// The rule for shortcuts an update may remove.
#include "agent/shortcut_rule.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t LongestPath = 259;  // MAX_PATH less the terminating zero

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A step the system would read as something else: empty, only dots and blanks ("." and ".."
// among them), or ending in a dot or a blank (which the system strips).
bool IsPlainStep(const std::string& step) {
  if (step.empty() || step.find_first_not_of(". ") == std::string::npos) return false;
  return step.back() != '.' && step.back() != ' ';
}

// "X:\" followed by plain steps separated by single backslashes.
bool IsPlainLocalPath(const std::string& path) {
  if (path.size() < 4 || path.size() > LongestPath || !IsDriveLetter(path[0]) ||
      path[1] != ':' || path[2] != '\\')
    return false;
  for (size_t i = 3; i < path.size(); ++i) {
    unsigned char c = uint8_t(path[i]);
    if (c < 32 || std::strchr(":*?\"<>|/", c)) return false;
  }
  size_t start = 3;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (!IsPlainStep(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::string WithoutTrailingBackslash(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

bool IsRemovableShortcut(const std::string& path, const std::vector<std::string>& folders) {
  if (!IsPlainLocalPath(path)) return false;
  const std::string lowered = Lowered(path);
  const std::string name = lowered.substr(lowered.rfind('\\') + 1);
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".lnk") != 0) return false;
  for (const std::string& raw : folders) {
    const std::string folder = WithoutTrailingBackslash(raw);
    // A drive root is no shortcut folder: it would admit every shortcut on the drive.
    if (!IsPlainLocalPath(folder)) continue;
    const std::string prefix = Lowered(folder) + "\\";
    if (lowered.size() > prefix.size() && lowered.compare(0, prefix.size(), prefix) == 0)
      return true;
  }
  return false;
}
