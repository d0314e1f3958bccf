/*
 * Reads one language file into a SourceSection. The bytes are loaded up to a 1 MiB limit and
 * decoded from UTF-16 or UTF-8; a file that is not UTF-8 and has no byte order mark is kept raw,
 * with a warning. The text is then split into lines. The first line that is not blank or a comment
 * becomes the section name, and each later line must be key=value with a key not seen before,
 * ignoring case. Every text records its file and line for later messages.
 */
#include "building/language_source.h"

#include <algorithm>
#include <cstdio>

#include "common/charset_text.h"
#include "common/utf8_path.h"
#include "util/text.h"

namespace {
constexpr size_t MaxLanguageFile = 1 << 20;

bool ReadSmallFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    error = "language file " + path + ": cannot read the file";
    return false;
  }
  char buffer[4096];
  size_t n;
  // Reading stops once the text passes the limit, so an oversized file is read at most one buffer
  // beyond 1 MiB before it is refused.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= MaxLanguageFile)
    text.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) error = "language file " + path + ": cannot read the file";
  if (text.size() > MaxLanguageFile) error = "language file " + path + ": larger than 1 MiB";
  return error.empty();
}

size_t LineOf(const std::string& text, size_t offset) {
  return size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n')) + 1;
}

// The file's text in UTF-8, or its bytes as they are (raw) when it is not UTF-8 at all.
bool DecodeFile(const std::string& path, std::string& text, bool& raw,
                std::vector<std::string>& warnings, std::string& error) {
  raw = false;
  bool le = text.starts_with("\xFF\xFE"), be = text.starts_with("\xFE\xFF");
  if (le || be) {
    std::string utf8;
    // The two mark bytes are dropped before decoding; the text is big-endian when it starts FE FF.
    if (!Utf16ToUtf8(std::string_view(text).substr(2), be, utf8)) {
      error = "language file " + path + ": broken UTF-16 (odd length or a lone surrogate)";
      return false;
    }
    text = std::move(utf8);
    return true;
  }
  bool bom = text.starts_with("\xEF\xBB\xBF");
  // With the mark removed, it is neither validated nor parsed into the section name.
  if (bom) text.erase(0, 3);
  size_t bad = FirstInvalidUtf8(text);
  if (bad == std::string::npos) return true;
  std::string where = "language file " + path + " line " + std::to_string(LineOf(text, bad));
  // A file that claims UTF-8 through its mark but fails validation is refused rather than taken as
  // raw.
  if (bom) {
    error = where + ": not UTF-8, although the file starts with a UTF-8 byte order mark";
    return false;
  }
  raw = true;
  warnings.push_back(where + ": not UTF-8; the file's bytes are packed as they are, taken to "
                             "be in the section's code page");
  return true;
}

bool ParseLine(const std::string& line, const std::string& where, bool raw,
               SourceSection& section, std::string& error) {
  // The bytes 0, 1 and 2 delimit the packed block, so a text holding one would split it.
  if (line.find_first_of(std::string("\0\1\2", 3)) != std::string::npos) {
    error = where + ": holds a control byte that the language block uses as a delimiter";
    return false;
  }
  if (section.Name.Value.empty()) {
    // The first line parsed becomes the name. Blank lines are skipped before this point, so the
    // name is never empty once it is set.
    section.Name = {"", Trim(line), where, raw};
    return true;
  }
  size_t eq = line.find('=');
  std::string key = Trim(line.substr(0, eq));
  if (eq == std::string::npos || key.empty()) {
    error = where + ": expected key=value";
    return false;
  }
  auto dup = std::find_if(section.Texts.begin(), section.Texts.end(),
                          [&](const SourceText& t) { return SameText(t.Key, key); });
  if (dup != section.Texts.end()) {
    error = where + ": the key " + key + " is given twice";
    return false;
  }
  // The value is everything after the first "=", untrimmed, so "a = b" gives the key a and the
  // value " b".
  section.Texts.push_back({key, line.substr(eq + 1), where, raw});
  return true;
}
}  // namespace

bool ReadLanguageFile(const std::string& path, SourceSection& section,
                      std::vector<std::string>& warnings, std::string& error) {
  std::string text;
  bool raw = false;
  if (!ReadSmallFile(path, text, error) || !DecodeFile(path, text, raw, warnings, error))
    return false;
  section = {};
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without "\n" ends at the end of the text; start then passes the size and the
    // loop stops.
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a "#" in the first column marks a comment; an indented "#" line is parsed as a key.
    if (Trim(line).empty() || line[0] == '#') continue;
    std::string where = "language file " + path + " line " + std::to_string(number);
    if (!ParseLine(line, where, raw, section, error)) return false;
  }
  if (section.Name.Value.empty()) error = "language file " + path + ": no section name";
  return error.empty();
}
