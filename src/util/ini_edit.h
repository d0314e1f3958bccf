#pragma once
// A settings file's new text with some keys of one section set, worked out from its old text so
// that the file can be replaced whole (a reader finds the old file or the new one, never a file
// being written) instead of being rewritten in place key by key.
#include <span>
#include <string>
#include <string_view>

struct TIniValue {
  std::string_view key, value;
};

// At most this many keys in one write.
constexpr size_t IniValuesLimit = 32;

// The text with each key of the first [section] of that name (names ignore letter case, as
// TIniText reads them) set to its value: the key's first line in that section is replaced, a
// missing key goes after the section's last line that is not blank, a missing section goes at
// the end. Every other byte stays as it was; new lines end with CR LF.
// False, with out untouched, for names that could not be read back as written: an empty or
// blank-edged name, a line break anywhere, "]" in the section, "=", ";" or "[" in a key (a key
// that starts with either is none; the agent's keys hold neither); and for more than
// IniValuesLimit keys.
bool IniTextWith(std::string_view text, std::string_view section,
                 std::span<const TIniValue> values, std::string& out);
