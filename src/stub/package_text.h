#pragma once
// A user text of a package: its language section's text for the key, else the built-in one.
#include <string>

#include "package/language_texts.h"
#include "package/package_reader.h"

inline std::string PackageText(const TGFileInfo& package, const std::string& key) {
  return package.LangString(key, DefaultLanguageText(key));
}
