#pragma once
// Delimited lists: one string whose first character is the delimiter, which separates the items
// and closes the list, as in "|&OK|&Cancel|". Items are raw text, numbered from 0.
// SUB holds no data; every operation returns a new value and never changes its input.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SUB {
public:
  static int Count(const std::string& list);
  // Index -1 is the last item. An empty item cannot be told from a missing one: both give def.
  static std::string Item(const std::string& list, int index, const std::string& def = "");
  static int64_t ItemInt64(const std::string& list, int index, int64_t def);
  static int IndexOf(const std::string& list, const std::string& text, int notFound = -1,
                     bool prefix = false);
  static bool Contains(const std::string& list, const std::string& text, bool ignoreCase,
                       bool trim);
  static std::string Value(const std::string& list, const std::string& name,
                           const std::string& def = "", const std::string& emptyDefault = "",
                           bool squeezeAll = true, bool ignoreCase = true);
  static std::string Names(const std::string& list, bool trim);
  static std::string Values(const std::string& list, bool trim);
  static std::pair<std::string, std::string> Split(const std::string& list);
  static std::string Zip(const std::string& names, const std::string& values,
                         bool dropTrailingEmpty);
  static std::string Delete(const std::string& list, int index);
  static std::string SetItem(const std::string& list, int index, const std::string& text);
  static std::string FromArray(const std::vector<std::string>& texts, bool unique = false);
  static std::string Add(const std::string& list, const std::vector<std::string>& texts,
                         bool unique = false);
  static std::string Reverse(const std::string& list);
  static std::string Distinct(const std::string& list, const std::string& repeatAllowed = "");
  static std::string TrimEmpty(const std::string& list, bool trailing, bool leading);
  // When every candidate delimiter already occurs in the text there is no way to write a
  // readable list: Normalize then returns the empty string, and so does every builder that
  // relies on it. A builder that was given at least one item and returns "" has hit that case;
  // FreeDelimiter tells beforehand (pass the items joined) whether a list of them can be built.
  static std::string Normalize(const std::string& text, bool wrap = false);
  // The first candidate delimiter ('|', '*', '~', '^', '!', '@', '#', '$', '&', '\xFF') that
  // does not occur in text, or '\0' when all of them do.
  static char FreeDelimiter(const std::string& text);
  static std::string ChangeDelimiter(const std::string& list, char newDelimiter);
};
