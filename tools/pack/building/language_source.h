#pragma once
// A language section as the author wrote it, before it is put into its code page: UTF-8 texts
// (or raw bytes from a file that is not UTF-8), each with the place it came from.
#include <string>
#include <vector>

struct SourceText {
  std::string Key, Value;
  std::string Origin;  // "language file F line N", "--product" or "built-in"
  bool Raw = false;    // bytes already in the section's code page
};

struct SourceSection {
  SourceText Name;  // Value holds the section name
  std::vector<SourceText> Texts;
};

// Reads and parses one section file; a file that is not UTF-8 adds one warning line.
bool ReadLanguageFile(const std::string& path, SourceSection& section,
                      std::vector<std::string>& warnings, std::string& error);
