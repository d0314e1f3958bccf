// Setting keys in a settings file's text, read with the rules of TIniText.
#include "util/ini_edit.h"

#include "util/text.h"

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A name survives a read only when nothing of it is trimmed away or ends its line.
bool ReadsBack(std::string_view name) {
  return !name.empty() && Trim(name) == name && !HasLineBreak(name);
}

bool Writable(std::string_view section, const std::vector<TIniValue>& values) {
  if (!ReadsBack(section) || section.find(']') != std::string_view::npos) return false;
  for (const TIniValue& v : values) {
    if (!ReadsBack(v.key) || v.key.find('=') != std::string::npos || v.key[0] == ';' ||
        v.key[0] == '[' || HasLineBreak(v.value)) {
      return false;
    }
  }
  return true;
}

class TIniEditor {
public:
  TIniEditor(std::string_view section, const std::vector<TIniValue>& values)
      : section_(section), values_(values), placed_(values.size(), false) {}

  std::string Edit(std::string_view text) {
    while (!text.empty()) {
      size_t end = text.find('\n');
      end = end == std::string_view::npos ? text.size() : end + 1;
      Line(text.substr(0, end));
      text.remove_prefix(end);
    }
    if (inSection_) InsertMissing();
    if (!found_) {
      out_ += LineBreakFirst() + "[" + std::string(section_) + "]\r\n";
      AppendMissing();
    }
    return std::move(out_);
  }

private:
  void Line(std::string_view raw) {
    const std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      if (inSection_) InsertMissing();
      const size_t close = line.find(']');
      const std::string name = Trim(line.substr(1, close == std::string::npos ? close : close - 1));
      inSection_ = !found_ && SameText(name, section_);
      found_ = found_ || inSection_;
      out_ += raw;
      insertAt_ = out_.size();
      return;
    }
    const size_t eq = line.find('=');
    const TIniValue* v = nullptr;
    if (inSection_ && eq != std::string::npos && line[0] != ';') v = Unplaced(line.substr(0, eq));
    // The line's own ending stays: CR LF, LF or none at the end of the text.
    if (v) {
      out_ += v->key + "=" + v->value;
      out_ += raw.substr(raw.find_last_not_of("\r\n") + 1);
    } else {
      out_ += raw;
    }
    if (inSection_ && !line.empty()) insertAt_ = out_.size();
  }

  const TIniValue* Unplaced(const std::string& keyText) {
    const std::string key = Trim(keyText);
    for (size_t i = 0; i < values_.size(); ++i) {
      if (!placed_[i] && SameText(values_[i].key, key)) {
        placed_[i] = true;
        return &values_[i];
      }
    }
    return nullptr;
  }

  std::string LineBreakFirst() const {
    return out_.empty() || out_.back() == '\n' ? std::string() : std::string("\r\n");
  }

  // Keys the section did not hold, after its last line that is not blank.
  void InsertMissing() {
    std::string tail = out_.substr(insertAt_);
    out_.resize(insertAt_);
    AppendMissing();
    out_ += tail;
    inSection_ = false;
  }

  void AppendMissing() {
    for (size_t i = 0; i < values_.size(); ++i) {
      if (placed_[i]) continue;
      out_ += LineBreakFirst() + values_[i].key + "=" + values_[i].value + "\r\n";
      placed_[i] = true;
    }
  }

  std::string_view section_;
  const std::vector<TIniValue>& values_;
  std::vector<bool> placed_;
  std::string out_;
  size_t insertAt_ = 0;
  bool inSection_ = false;
  bool found_ = false;
};

}  // namespace

bool IniTextWith(std::string_view text, std::string_view section,
                 const std::vector<TIniValue>& values, std::string& out) {
  if (!Writable(section, values)) return false;
  out = TIniEditor(section, values).Edit(text);
  return true;
}
