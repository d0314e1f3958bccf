#pragma once
// The language block a build writes: the built-in English section with every key the stub reads,
// and sections from files that the author gives.
//
// A section file is 8-bit text: its first line holds the section name (such as "German"), each
// further line "key=value". Empty lines and lines starting with "#" are skipped. A section called
// English changes the built-in English texts instead of adding a second English section.
#include <string>
#include <utility>
#include <vector>

#include "package/package_writer.h"

using LanguageTexts = std::vector<std::pair<std::string, std::string>>;

LanguageTexts BuiltInEnglishTexts();
bool ReadLanguageFile(const std::string& path, LanguageSection& section, std::string& error);
// product, when not empty, names the product in the window title and the disk prompt caption.
bool BuildLanguageSections(const std::vector<std::string>& files, const std::string& product,
                           std::vector<LanguageSection>& sections, std::string& error);
