// Setting keys in a settings file's text, read with the rules of TIniText.
#include "util/ini_edit.h"

#include <cstdint>

#include "util/text.h"

namespace {

constexpr size_t npos = std::string_view::npos;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

// A name survives a read only when nothing of it is trimmed away or ends its line.
bool ReadsBack(std::string_view name) {
  return !name.empty() && TrimView(name).size() == name.size() && !HasLineBreak(name);
}

bool Writable(std::string_view section, std::span<const TIniValue> values) {
  if (!ReadsBack(section) || section.find(']') != npos || values.size() > IniValuesLimit)
    return false;
  for (const TIniValue& v : values) {
    if (!ReadsBack(v.key) || v.key.find('=') != npos || v.key[0] == ';' || v.key[0] == '[' ||
        HasLineBreak(v.value)) {
      return false;
    }
  }
  return true;
}

// The key that a line of the section sets, when it is one still to be written.
const TIniValue* Unplaced(std::span<const TIniValue> values, std::string_view key,
                          uint32_t& placed) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (!(placed & (1u << i)) && SameText(values[i].key, key)) {
      placed |= 1u << i;
      return &values[i];
    }
  }
  return nullptr;
}

// The keys still to be written, each on a line of its own, the first on a line of its own too.
std::string MissingLines(std::span<const TIniValue> values, uint32_t placed, bool breakFirst) {
  std::string lines;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!(placed & (1u << i)))
      lines.append(values[i].key).append("=").append(values[i].value).append("\r\n");
  }
  return breakFirst && !lines.empty() ? "\r\n" + lines : lines;
}

}  // namespace

bool IniTextWith(std::string_view text, std::string_view section,
                 std::span<const TIniValue> values, std::string& out) {
  if (!Writable(section, values)) return false;
  std::string result;
  uint32_t placed = 0;
  size_t insertAt = 0;  // after the section's last line that is not blank
  bool inSection = false, found = false;
  while (!text.empty()) {
    const size_t end = text.find('\n') == npos ? text.size() : text.find('\n') + 1;
    const std::string_view raw = text.substr(0, end), line = TrimView(raw);
    text.remove_prefix(end);
    const size_t eq = line.find('=');
    const TIniValue* v = nullptr;
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      inSection = !found && SameText(TrimView(line.substr(1, close == npos ? close : close - 1)),
                                     section);
      found = found || inSection;
    } else if (inSection && eq != npos && line[0] != ';') {
      v = Unplaced(values, TrimView(line.substr(0, eq)), placed);
    }
    // A replaced line keeps its own ending: CR LF, LF or none at the end of the text.
    if (v)
      result.append(v->key).append("=").append(v->value).append(raw.substr(raw.find_last_not_of("\r\n") + 1));
    else
      result.append(raw);
    if (inSection && !line.empty()) insertAt = result.size();
  }
  if (!found) {
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(section).append("]\r\n");
    insertAt = result.size();
  }
  result.insert(insertAt, MissingLines(values, placed, insertAt > 0 && result[insertAt - 1] != '\n'));
  out = std::move(result);
  return true;
}
