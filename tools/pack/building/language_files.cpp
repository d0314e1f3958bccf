/*
 * Builds the encoded language sections. The built-in English section comes first, with the
 * --product name replacing two of its texts, followed by one section per language file in the
 * order given. A file whose section is named English merges its keys into that first section; any
 * other name already seen is an error. Each section is then encoded on its own: when every text is
 * ASCII or raw it is copied as it is, and otherwise its Charset picks the code page, falling back
 * to the --codepage option when the Charset maps to none.
 */
#include "building/language_files.h"

#include <algorithm>

#include "building/language_source.h"
#include "common/charset_text.h"
#include "package/language_texts.h"
#include "util/text.h"

LanguageTexts BuiltInEnglishTexts() { return DefaultLanguageTexts(); }

namespace {
// Replaces the value of a key that is present (keys ignore case, as the stub's lookup does) or
// adds the text.
void SetText(SourceSection& section, const SourceText& text) {
  auto it = std::find_if(section.Texts.begin(), section.Texts.end(),
                         [&](const SourceText& t) { return SameText(t.Key, text.Key); });
  if (it != section.Texts.end())
    *it = {it->Key, text.Value, text.Origin, text.Raw};
  else
    section.Texts.push_back(text);
}

SourceSection BuiltInEnglish(const std::string& product) {
  // The section name is a text of its own, with an empty key, the value English and the origin
  // built-in.
  SourceSection english{{"", "English", "built-in", false}, {}};
  for (const auto& [key, value] : BuiltInEnglishTexts())
    english.Texts.push_back({key, value, "built-in", false});
  if (!product.empty()) {
    SetText(english, {"s0", product, "--product", false});
    SetText(english, {"Attention", product, "--product", false});
  }
  return english;
}

std::string CodePageList() {
  std::string list;
  for (int page : PackageCodePages()) list += (list.empty() ? "" : ", ") + std::to_string(page);
  return list;
}

// The section's code page from its Charset (the stub's default 0 when it has none).
bool SectionCodePage(const SourceSection& s, int option, int& codePage, std::string& error) {
  auto it = std::find_if(s.Texts.begin(), s.Texts.end(),
                         [](const SourceText& t) { return SameText(t.Key, "Charset"); });
  if (it == s.Texts.end()) {
    codePage = DefaultCodePage;
    return true;
  }
  // Charset must be a whole number; one outside 0 to 255 is treated like a charset the map lacks.
  auto charset = ParseInt64(it->Value);
  if (!charset) {
    error = it->Origin + ": Charset " + it->Value + ": expected a number";
    return false;
  }
  auto mapped = *charset >= 0 && *charset <= 255 ? CodePageOfCharset(int(*charset)) : std::nullopt;
  // For example, a Charset the map lacks is fine with --codepage 1252, which then becomes the
  // section's code page; without the option, the build stops and lists the code pages it can use.
  if (!mapped && option == 0) {
    error = it->Origin + ": Charset " + it->Value + " names no ANSI code page; give --codepage " +
            "with one of " + CodePageList() + " to say which";
    return false;
  }
  codePage = mapped ? *mapped : option;
  return true;
}

bool Encode(const SourceText& text, const std::string& utf8, int codePage, std::string& out,
            std::string& error) {
  // A raw text already holds bytes in the section's code page, so its bytes pass through unchanged
  // whatever codePage is.
  if (text.Raw) {
    out = utf8;
    return true;
  }
  std::string badChar;
  if (EncodeText(utf8, codePage, out, badChar)) return true;
  error = text.Origin + ": code page " + std::to_string(codePage) + " cannot hold the character " +
          badChar + " (set the section's Charset to one whose code page holds it)";
  return false;
}

// Only a section with something to convert needs a code page: one of ASCII texts (or of bytes
// from a file that is not UTF-8) is written as it is, whatever its Charset says.
bool NeedsCodePage(const SourceSection& s) {
  auto needs = [](const SourceText& t, const std::string& text) {
    return !t.Raw && !IsAscii(text);
  };
  // The section name counts too, because it is encoded along with the texts.
  bool any = needs(s.Name, s.Name.Value);
  for (const SourceText& t : s.Texts) any = any || needs(t, t.Key) || needs(t, t.Value);
  return any;
}

bool EncodeSection(const SourceSection& source, int option, LanguageSection& section,
                   std::string& error) {
  int codePage = DefaultCodePage;
  // With no need for a code page, DefaultCodePage stays and every Encode takes the ASCII or raw
  // path, so a Charset that is missing or maps to nothing does no harm.
  if (NeedsCodePage(source) && !SectionCodePage(source, option, codePage, error)) return false;
  if (!Encode(source.Name, source.Name.Value, codePage, section.Name, error)) return false;
  for (const SourceText& t : source.Texts) {
    std::string key, value;
    if (!Encode(t, t.Key, codePage, key, error) || !Encode(t, t.Value, codePage, value, error))
      return false;
    section.Texts.emplace_back(key, value);
  }
  return true;
}
}  // namespace

bool BuildLanguageSections(const LanguageInput& input, std::vector<LanguageSection>& sections,
                           std::vector<std::string>& warnings, std::string& error) {
  std::vector<SourceSection> sources = {BuiltInEnglish(input.Product)};
  for (const std::string& path : input.Files) {
    SourceSection section;
    if (!ReadLanguageFile(path, section, warnings, error)) return false;
    auto same = std::find_if(sources.begin(), sources.end(), [&](const SourceSection& s) {
      return SameText(Trim(s.Name.Value), section.Name.Value);
    });
    // sources[0] is always the built-in English, so a match there merges into it. A match with any
    // later section means two files share one name.
    if (same == sources.begin()) {
      for (const SourceText& text : section.Texts) SetText(sources[0], text);
    } else if (same != sources.end()) {
      error = "language file " + path + ": a second section called " + section.Name.Value;
      return false;
    } else {
      sources.push_back(section);
    }
  }
  // One output section per source, in the same order: English first, then the files as given.
  sections.assign(sources.size(), {});
  for (size_t i = 0; i < sources.size(); ++i)
    if (!EncodeSection(sources[i], input.CodePage, sections[i], error)) return false;
  return true;
}
