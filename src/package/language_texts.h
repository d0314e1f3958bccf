#pragma once
// The built-in English texts of the language section, one per key. The stub falls back to
// them for every key a package does not carry; the builder writes its English section from
// them.
#include <string>
#include <utility>
#include <vector>

const std::vector<std::pair<std::string, std::string>>& DefaultLanguageTexts();
// The default text of that key; empty for a key that has none.
std::string DefaultLanguageText(const std::string& key);
