/*
 * Builds the language sections of a package from the built-in English texts and the author's
 * section files. ReadSmallFile loads a file of at most 1 MiB. ReadLanguageFile drops a UTF-8 byte
 * order mark, splits the text into lines, skips empty and "#" lines, and passes the rest to
 * ParseLine. ParseLine takes the first line as the section name and each later line as a key=value
 * pair. BuildLanguageSections keeps English first, merges a file's English section into it with
 * SetText, and appends every other section, refusing a name given twice.
 */
#include "language_files.h"

#include <algorithm>
#include <cstdio>

#include "package/language_texts.h"
#include "util/text.h"

LanguageTexts BuiltInEnglishTexts() { return DefaultLanguageTexts(); }

namespace {
constexpr long MaxLanguageFile = 1 << 20;

bool ReadSmallFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "language file " + path + ": cannot read the file";
    return false;
  }
  char buffer[4096];
  size_t n;
  // The size test comes before the append, so the text can pass the limit by at most one buffer;
  // that is enough for the test below to see a file just over 1 MiB.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= MaxLanguageFile)
    text.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) error = "language file " + path + ": cannot read the file";
  // Checked after the read error, so an oversized file reports its size even when reading also
  // failed.
  if (text.size() > MaxLanguageFile) error = "language file " + path + ": larger than 1 MiB";
  return error.empty();
}

// Replaces the value of a key that is present (keys ignore case, as the stub's lookup does) or
// adds the pair.
void SetText(LanguageTexts& texts, const std::string& key, const std::string& value) {
  auto it = std::find_if(texts.begin(), texts.end(),
                         [&](const auto& kv) { return SameText(kv.first, key); });
  if (it != texts.end())
    it->second = value;
  else
    texts.emplace_back(key, value);
}

bool ParseLine(const std::string& line, size_t number, const std::string& path,
               LanguageSection& section, std::string& error) {
  std::string where = "language file " + path + " line " + std::to_string(number) + ": ";
  // The explicit length 3 is needed: without it the string would end at its first NUL byte and the
  // \0 would not be searched for.
  if (line.find_first_of(std::string("\0\1\2", 3)) != std::string::npos) {
    error = where + "holds a control byte that the language block uses as a delimiter";
    return false;
  }
  if (section.Name.empty()) {
    section.Name = Trim(line);
    return true;
  }
  size_t eq = line.find('=');
  // The key is trimmed but the value after the first "=" is kept as written, blanks included; a
  // line with no "=" trims to the whole line and is then refused.
  std::string key = Trim(line.substr(0, eq));
  if (eq == std::string::npos || key.empty()) {
    error = where + "expected key=value";
    return false;
  }
  // Keys are compared without regard to case, so "Title" and "title" in one file count as the same
  // key.
  auto dup = std::find_if(section.Texts.begin(), section.Texts.end(),
                          [&](const auto& kv) { return SameText(kv.first, key); });
  if (dup != section.Texts.end()) {
    error = where + "the key " + key + " is given twice";
    return false;
  }
  section.Texts.emplace_back(key, line.substr(eq + 1));
  return true;
}
}  // namespace

bool ReadLanguageFile(const std::string& path, LanguageSection& section, std::string& error) {
  std::string text;
  if (!ReadSmallFile(path, text, error)) return false;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  section = {};
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line with no newline gets npos from find; std::min turns that into the text's end.
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The "#" test looks at the untrimmed line, so "  # x" is not skipped; it is parsed as a line.
    if (Trim(line).empty() || line[0] == '#') continue;
    if (!ParseLine(line, number, path, section, error)) return false;
  }
  // A file holding only empty or comment lines never sets a name and is refused.
  if (section.Name.empty()) error = "language file " + path + ": no section name";
  return error.empty();
}

bool BuildLanguageSections(const std::vector<std::string>& files, const std::string& product,
                           std::vector<LanguageSection>& sections, std::string& error) {
  // English always sits at index 0; the product name is set on it before any file is merged.
  sections = {{"English", BuiltInEnglishTexts()}};
  if (!product.empty()) {
    SetText(sections[0].Texts, "s0", product);
    SetText(sections[0].Texts, "Attention", product);
  }
  for (const std::string& path : files) {
    LanguageSection section;
    if (!ReadLanguageFile(path, section, error)) return false;
    // Existing names are trimmed and compared without case against the new name, which ParseLine
    // has already trimmed; a file named "english" is therefore merged into the built-in section.
    auto same = std::find_if(sections.begin(), sections.end(), [&](const LanguageSection& s) {
      return SameText(Trim(s.Name), section.Name);
    });
    if (same == sections.begin()) {
      for (const auto& [key, value] : section.Texts) SetText(sections[0].Texts, key, value);
    } else if (same != sections.end()) {
      error = "language file " + path + ": a second section called " + section.Name;
      return false;
    } else {
      sections.push_back(section);
    }
  }
  return true;
}
