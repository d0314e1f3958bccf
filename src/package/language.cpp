// Language section choice and text lookup.
#include <algorithm>
#include <vector>

#include "package/language_texts.h"
#include "package/package_reader.h"
#include "util/sub.h"
#include "util/text.h"

namespace {
// Order and spacing matter: the lookup takes the first item holding the digits anywhere.
const char* const LanguageTable =
    "|"
    "AFRIKAANS    = 54|"
    "ALBANIAN     = 28|"
    "ARABIC       = 01|"
    "BASQUE       = 45|"
    "BELARUSIAN   = 35|"
    "BULGARIAN    = 02|"
    "CATALAN      = 03|"
    "CHINESE      = 04|"
    "CROATIAN     = 26|"
    "CZECH        = 05|"
    "DANISH       = 06|"
    "DUTCH        = 19|"
    "ENGLISH      = 09|"
    "ESTONIAN     = 37|"
    "FAEROESE     = 56|"
    "FARSI        = 41|"
    "FINNISH      = 11|"
    "FRENCH       = 12|"
    "GERMAN       = 07|"
    "GREEK        = 08|"
    "HEBREW       = 13|"
    "HUNGARIAN    = 14|"
    "ICELANDIC    = 15|"
    "INDONESIAN   = 33|"
    "ITALIAN      = 16|"
    "JAPANESE     = 17|"
    "KOREAN       = 18|"
    "LATVIAN      = 38|"
    "LITHUANIAN   = 39|"
    "NORWEGIAN    = 20|"
    "POLISH       = 21|"
    "PORTUGUESE   = 22|"
    "ROMANIAN     = 24|"
    "RUSSIAN      = 25|"
    "SERBIAN      = 26|"
    "SLOVAK       = 27|"
    "SLOVENIAN    = 36|"
    "SPANISH      = 10|"
    "SWEDISH      = 29|"
    "THAI         = 30|"
    "TURKISH      = 31|"
    "UKRAINIAN    = 34|"
    "VIETNAMESE   = 42|"
    "CHINESE(SIMPLIFIED)  = 2052|"
    "CHINESE(TRADITIONAL) = 1028|"
    "DUTCH(FLEMISH)       = 2067|"
    "DUTCH(STANDARD)      = 1043|"
    "PORTUGUESE(PORTUGAL) = 2070|"
    "PORTUGUESE(BRAZIL)   = 1046|"
    "SERBIAN(LATIN)       = 2074|"
    "SERBIAN(CYRILIC)     = 3098|";

// Picks one language section of a package's language block and looks texts up in it. The user's
// language id becomes a name through the table; the section with that name is taken, else the only
// section, else the English one. The first LangString call caches the choice in chosenSection, so
// SetUserLanguageId must come before it or be followed by ResetChosenLanguageSection.
int userLanguageId = 9;
std::string chosenSection;

// The items of a list in one pass, read as SUB reads them (the scan ends at a NUL byte), so
// that a block of many sections costs no more than its length.
std::vector<std::string> ListItems(const std::string& list) {
  std::vector<std::string> items;
  if (SUB::Count(list) == 0) return items;
  size_t end = std::min(list.find('\0'), list.size());
  // The first character is the separator, and an item is taken only when a further separator
  // closes it: "|a|b|" gives a and b, and text after the last separator is dropped.
  size_t start = 1;
  for (size_t i = 1; i < end; ++i) {
    if (list[i] != list[0]) continue;
    items.push_back(list.substr(start, i - start));
    start = i + 1;
  }
  return items;
}

std::string FindSection(const std::string& langBlock, const std::string& name) {
  std::vector<std::string> sections = ListItems(langBlock);
  std::string wanted = Trim(name);
  if (!wanted.empty()) {
    for (const std::string& section : sections)
      if (!section.empty() && SameText(Trim(SUB::Item(section, 0)), wanted)) return section;
  }
  // A package with a single language shows it whatever the user's language.
  if (sections.size() == 1 && !sections[0].empty()) return sections[0];
  // "*" marks no match: ChooseLanguageSection then tries English, and LangString treats any
  // section of one character or less as none.
  return "*";
}
}  // namespace

void SetUserLanguageId(int primaryLanguageId) { userLanguageId = primaryLanguageId; }
int UserLanguageId() { return userLanguageId; }
void ResetChosenLanguageSection() { chosenSection.clear(); }
const std::string& ChosenLanguageSection() { return chosenSection; }

std::string LanguageName(int languageId) {
  std::string digits = std::to_string(languageId);
  // Ids below 10 are padded to two digits, so 9 becomes "09", whose first occurrence is in the
  // ENGLISH item; an id matching no item gives an empty name.
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  // The table is split once: every language lookup of a package text passes through here.
  static const std::vector<std::string> items = ListItems(LanguageTable);
  for (const std::string& item : items) {
    size_t equals = item.find('=');
    if (item.find(digits) != std::string::npos && equals != std::string::npos && equals > 0)
      return Trim(item.substr(0, equals));
  }
  return std::string();
}

std::string ChooseLanguageSection(const std::string& langBlock, int languageId) {
  std::string section = FindSection(langBlock, LanguageName(languageId));
  // An empty name skips the name match, leaving only the single-section rule before this English
  // retry; if that also fails, "*" is what the caller gets.
  if (section == "*") section = FindSection(langBlock, "English");
  return section;
}

std::string TGFileInfo::LangString(const std::string& key, const std::string& def) const {
  // The cache is global, not per object: the first TGFileInfo to ask fixes the section for every
  // other one until it is reset.
  if (chosenSection.empty()) chosenSection = ChooseLanguageSection(LangBlock, userLanguageId);
  if (chosenSection.size() <= 1) return def;
  return SUB::Value(chosenSection, key, def, "", true, true);
}

namespace {
int IntOr(const std::string& text, int def) {
  int64_t value = StrToInt64Def(text, def);
  // A value outside the int range falls back to def instead of being truncated.
  return value < INT32_MIN || value > INT32_MAX ? def : int(value);
}
}  // namespace

// The section's text wins, the built-in default fills in a missing key, and the last argument is
// what IntOr falls back to.
int TGFileInfo::Charset() const { return IntOr(LangString("Charset", DefaultLanguageText("Charset")), 0); }
int TGFileInfo::FontSize() const { return IntOr(LangString("FontSize", DefaultLanguageText("FontSize")), 8); }
std::string TGFileInfo::FontName() const { return LangString("FontName", DefaultLanguageText("FontName")); }
