/*
 * Carries UTF-8 paths through std::u8string into std::filesystem and back, and opens files by
 * UTF-8 name, through _wfopen on Windows.
 */
#include "common/utf8_path.h"

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
#ifdef _WIN32
  // Each mode character is widened on its own.
  std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(PathOf(utf8).c_str(), wideMode.c_str());
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}
