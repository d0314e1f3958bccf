// The tidying that follows macro expansion: a folder value that ends in a backslash, or a
// suffix before a text that starts with one, leaves doubled backslashes; ".." parts are
// resolved by the system against the current folder.
#include <string_view>

#include "paths/macro_text.h"

namespace {

bool HasDotParts(std::string_view text) {
  return text.find("\\..") != std::string_view::npos || text.find("..\\") != std::string_view::npos;
}

}  // namespace

std::string CollapseBackslashes(const std::string& text,
                                const std::function<bool(char)>& isLeadByte) {
  std::string s = text;
  if (s.size() < 3) return s;
  // The first character stays, so a network path's leading "\\" survives; so does a "\\"
  // that opens an item of a delimited list.
  const bool list = s.front() == s.back();
  const char delimiter = s.front();
  // Which bytes are second bytes of a double-byte character, found from the start: a second
  // byte may itself look like a lead byte, so the byte before a "\" cannot tell.
  std::string second(s.size(), '\0');  // one flag per byte
  for (size_t i = 0; isLeadByte && i + 1 < s.size(); ++i) {
    if (isLeadByte(s[i])) second[++i] = 1;
  }
  for (size_t i = s.size() - 1; i >= 2; --i) {
    if (i >= s.size() || s[i] != '\\' || s[i - 1] != '\\') continue;
    if (second[i - 1]) continue;  // that "\" is the second byte of a character
    const char before = s[i - 2];
    if (list && before == delimiter) continue;
    s.erase(i, 1);
  }
  return s;
}

std::string ResolveRelativeParts(const std::string& text,
                                 const std::function<std::string(const std::string&)>& fullPath) {
  if (!fullPath || !HasDotParts(text)) return text;
  if (text[0] != ',' && text[0] != '|') return fullPath(text);
  const char delimiter = text[0];
  std::string out(1, delimiter);
  size_t start = 1;
  for (;;) {
    const size_t end = text.find(delimiter, start);
    const std::string item = text.substr(start, end == std::string::npos ? end : end - start);
    out += HasDotParts(item) ? fullPath(item) : item;
    if (end == std::string::npos) break;
    out.push_back(delimiter);
    start = end + 1;
  }
  return out;
}
