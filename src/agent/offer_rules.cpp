// Rules for the locations and the program an information file names.
#include "agent/offer_rules.h"

#include "util/text.h"

namespace {

// The path with "/" as "\" and the positions of its separators: a "\" that is the second byte
// of a double-byte character (Shift-JIS "表" is 0x95 0x5C) is part of a name, not a separator.
struct TSplitPath {
  std::string text;
  std::vector<size_t> separators;
};

TSplitPath Split(std::string_view path, const TLeadBytes& lead) {
  TSplitPath split{std::string(path), {}};
  for (size_t i = 0; i < split.text.size(); ++i) {
    if (lead.Is(split.text[i]) && i + 1 < split.text.size()) {
      ++i;
      continue;
    }
    if (split.text[i] == '/') split.text[i] = '\\';
    if (split.text[i] == '\\') split.separators.push_back(i);
  }
  return split;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The number of separators that belong to the root ("X:\" one, "\\server\share\" four,
// "\\server\share" three), or -1 when the path is not absolute.
int RootSeparators(const TSplitPath& p) {
  const std::string& t = p.text;
  const std::vector<size_t>& sep = p.separators;
  if (t.size() >= 3 && IsDriveLetter(t[0]) && t[1] == ':' && !sep.empty() && sep[0] == 2) return 1;
  if (sep.size() < 3 || sep[0] != 0 || sep[1] != 1) return -1;
  // "\\?\" and "\\.\" name device and raw paths, not a server.
  std::string_view server(t.data() + 2, sep[2] - 2);
  if (server.empty() || server == "?" || server == ".") return -1;
  size_t shareEnd = sep.size() > 3 ? sep[3] : t.size();
  if (shareEnd == sep[2] + 1) return -1;
  return sep.size() > 3 ? 4 : 3;
}

// The path with "\" separators when it is absolute and every element after the root is a plain
// name (not empty, not "." or "..", no colon of a stream or a drive, no "?" or "*"), without a
// trailing separator other than a drive root's; empty otherwise.
std::string CleanAbsolute(std::string_view text, const TLeadBytes& lead) {
  TSplitPath p = Split(Trim(text), lead);
  const int root = RootSeparators(p);
  if (root < 0) return "";
  size_t rootEnd = root == 3 ? p.text.size() : p.separators[size_t(root) - 1] + 1;
  while (p.text.size() > rootEnd && !p.separators.empty() &&
         p.separators.back() == p.text.size() - 1) {
    p.text.pop_back();
    p.separators.pop_back();
  }
  size_t start = rootEnd;
  for (size_t i = size_t(root); start < p.text.size(); ++i) {
    size_t stop = i < p.separators.size() ? p.separators[i] : p.text.size();
    std::string_view element(p.text.data() + start, stop - start);
    if (element.empty() || element == "." || element == "..") return "";
    // ":", "?" and "*" are below every second byte of a double-byte character.
    if (element.find_first_of(":?*") != std::string_view::npos) return "";
    start = stop + 1;
  }
  return p.text;
}

}  // namespace

bool IsWebLocation(std::string_view location) {
  return StartsWithText(location, "http://") || StartsWithText(location, "https://");
}

bool OfferedLocationAllowed(std::string_view offered, std::string_view ownLocation) {
  if (IsWebLocation(Trim(offered))) return true;
  std::string own = Trim(ownLocation);
  return !own.empty() && !IsWebLocation(own);
}

bool IsPathBelow(std::string_view path, std::string_view folder, const TLeadBytes& lead) {
  std::string p = CleanAbsolute(path, lead);
  std::string f = CleanAbsolute(folder, lead);
  if (p.empty() || f.empty()) return false;
  // A folder ending in a double-byte character whose second byte is "\" still needs its own.
  if (f.back() != '\\' || IsTrailByteAt(f, f.size() - 1, lead)) f += '\\';
  return p.size() > f.size() && SameText(std::string_view(p).substr(0, f.size()), f);
}

bool IsPathBelow(std::string_view path, std::string_view folder) {
  return IsPathBelow(path, folder, ActiveLeadBytes());
}

bool ProductProgramAllowed(std::string_view path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (!Trim(folder).empty() && IsPathBelow(path, folder)) return true;
  return false;
}
