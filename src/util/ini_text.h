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

// Whatever answers reads of one settings file: the private-profile calls on the agent's side,
// the file's bytes on the builder's.
class TIniSource {
public:
  virtual ~TIniSource() = default;
  // The value, or def when the section or key is missing.
  virtual std::string Read(const char* section, const char* key, const std::string& def) const = 0;
};

class TIniText final : public TIniSource {
public:
  TIniText() = default;
  explicit TIniText(std::string_view bytes);

  std::string Read(const char* section, const char* key, const std::string& def) const override;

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
