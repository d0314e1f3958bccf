// Reading settings-file text as the private-profile calls do.
#include "util/ini_text.h"

#include "util/text.h"

namespace {

std::string Unquoted(std::string value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TIniText::TIniText(std::string_view bytes) {
  std::string section;
  int sectionIndex = 0;
  int number = 0;
  while (!bytes.empty()) {
    // A line ends at LF; the CR before it goes with the blanks.
    size_t end = bytes.find('\n');
    std::string line = Trim(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ++number;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      ++sectionIndex;
      continue;
    }
    size_t eq = line.find('=');
    if (sectionIndex == 0 || eq == std::string::npos) continue;
    entries_.push_back(
        {section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), number, sectionIndex});
  }
}

std::string TIniText::Read(const char* section, const char* key, const std::string& def) const {
  // Only the first section of that name is read, as the system reads it.
  int first = 0;
  for (const Entry& e : entries_) {
    if (!SameText(e.section, section)) continue;
    if (first == 0) first = e.sectionIndex;
    if (e.sectionIndex != first) break;
    if (SameText(e.key, key)) return Unquoted(e.value).substr(0, IniValueLimit);
  }
  return def;
}
