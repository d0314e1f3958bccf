/*
 * Binds the machine-independent macro rules to this system: MachineLookups points each
 * MacroLookups member at a system function. Each expansion builds the lookups anew, and the date
 * lookup reads the clock and the user's locale each time it is asked for a date macro.
 */
#include "paths/macros_win32.h"

#include <windows.h>

#include "util/text.h"

namespace {

constexpr int LocaleChars = 80;

std::string LocaleText(LCTYPE type, const std::string& def) {
  char buffer[LocaleChars] = {};
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, LocaleChars);
  // n counts the terminator, so 1 or less means no text, and the default is kept.
  if (n <= 1) return def;
  return std::string(buffer, strnlen(buffer, LocaleChars));
}

MacroLookups MachineLookups() {
  MacroLookups lookups;
  lookups.value = MacroValueText;
  lookups.date = [](char form) { return DateMacroText(form, NowDate(), UserDateLocale()); };
  lookups.fullPath = FullPathName;
  // The char is taken as an unsigned byte before the system is asked.
  lookups.isLeadByte = [](char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE; };
  return lookups;
}

}  // namespace

DateLocale UserDateLocale() {
  DateLocale locale;
  locale.dateSeparator = LocaleText(LOCALE_SDATE, locale.dateSeparator);
  locale.timeSeparator = LocaleText(LOCALE_STIME, locale.timeSeparator);
  for (int month = 0; month < 12; ++month) {
    std::string& name = locale.monthNames[static_cast<size_t>(month)];
    // LOCALE_SMONTHNAME1 + month walks the twelve month names in order; a failed lookup keeps the
    // English default.
    name = LocaleText(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month), name);
  }
  return locale;
}

MacroExpansion ExpandMacrosChecked(const std::string& text, const std::string& folderSuffix,
                                   bool resolveRelative, bool folderMacros) {
  return ExpandMacroText(text, folderSuffix, resolveRelative, folderMacros, MachineLookups());
}

std::string ExpandMacros(const std::string& text, const std::string& folderSuffix,
                         bool resolveRelative, bool folderMacros) {
  // Drops the list of empty folders; callers that must act on the path use ExpandMacrosChecked
  // instead.
  return ExpandMacrosChecked(text, folderSuffix, resolveRelative, folderMacros).text;
}
