// Setting keys in a settings file's text, read with the rules of TIniText.
#include "util/ini_edit.h"

#include <algorithm>
#include <cstdint>

#include "util/text.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// A name survives a read only when nothing of it is trimmed away, ends its line or, being one
// of the characters given, ends the name.
bool ReadsBack(std::string_view name, const char* refused) {
  return !name.empty() && TrimView(name).size() == name.size() &&
         name.find_first_of(refused) == npos;
}

bool Writable(std::string_view section, std::span<const TIniValue> values) {
  if (!ReadsBack(section, "]\r\n") || values.size() > IniValuesLimit) return false;
  for (const TIniValue& v : values) {
    if (!ReadsBack(v.key, "=;[\r\n") || v.value.find_first_of("\r\n") != npos) return false;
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

void AppendKeyLine(std::string& text, const TIniValue& v, std::string_view lineEnd) {
  text.append(v.key).append("=").append(v.value).append(lineEnd);
}

// The keys still to be written, each on a line of its own, the first on a line of its own too.
std::string MissingLines(std::span<const TIniValue> values, uint32_t placed, bool breakFirst) {
  std::string lines = breakFirst ? "\r\n" : "";
  const size_t start = lines.size();
  for (size_t i = 0; i < values.size(); ++i) {
    if (!(placed & (1u << i))) AppendKeyLine(lines, values[i], "\r\n");
  }
  return lines.size() > start ? lines : "";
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
    const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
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
      AppendKeyLine(result, *v, raw.substr(raw.find_last_not_of("\r\n") + 1));
    else
      result.append(raw);
    if (inSection && !line.empty()) insertAt = result.size();
  }
  if (!found) {
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(section).append("]\r\n");
    insertAt = result.size();
  }
  const bool breakFirst = insertAt > 0 && result[insertAt - 1] != '\n';
  result.insert(insertAt, MissingLines(values, placed, breakFirst));
  out = std::move(result);
  return true;
}
