#pragma once
// The language block a build writes: the built-in English section with every key the stub reads,
// and sections from files that the author gives.
//
// A section file is UTF-8 (a byte order mark is allowed; UTF-16 with a byte order mark too): its
// first line holds the section name (such as "German"), each further line "key=value". Empty
// lines and lines starting with "#" are skipped. A section called English changes the built-in
// English texts instead of adding a second English section. Each section is written in the
// code page of its Charset; a file that is not UTF-8 is taken as already in that code page.
#include <string>
#include <utility>
#include <vector>

#include "package/package_writer.h"

using LanguageTexts = std::vector<std::pair<std::string, std::string>>;

LanguageTexts BuiltInEnglishTexts();

struct LanguageInput {
  std::vector<std::string> Files;
  std::string Product;   // not empty: names the product in the window title and disk prompt
  int CodePage = 0;      // not 0: the code page of sections whose Charset the map lacks
};

// Sections in their code pages. False with a one-line error naming the file and line (and the
// character a code page cannot hold); warnings get one line per file that is not UTF-8.
bool BuildLanguageSections(const LanguageInput& input, std::vector<LanguageSection>& sections,
                           std::vector<std::string>& warnings, std::string& error);
