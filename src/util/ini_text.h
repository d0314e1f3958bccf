#pragma once
// A settings file read from its bytes, the way the private-profile calls read one: sections and
// keys ignore letter case and the first of each counts; blanks around names and values go, and
// one pair of matching quotes around a value is dropped. The agent reads its files through the
// system; the builder and the tests read the same files with this.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The longest value a read returns, as the agent's reads are bounded.
constexpr size_t IniValueLimit = 4095;

class TIniText {
public:
  TIniText() = default;
  explicit TIniText(std::string_view bytes);

  // The value, or def when the section or key is missing.
  std::string Read(std::string_view section, std::string_view key, const std::string& def) const;

  struct Entry {
    std::string section, key, value;
    int line = 0;         // from 1
    int sectionIndex = 0;  // which [section] line, from 1
  };
  // Every key=value line in file order (comments and lines without "=" left out).
  const std::vector<Entry>& Entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};
