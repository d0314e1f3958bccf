// Rules for the locations and the program an information file names.
#include "agent/offer_rules.h"

#include "util/text.h"

namespace {

std::string Backslashed(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// "X:\" or "\\server\share\": where an absolute path's elements begin; npos otherwise.
size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 3;
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return std::string::npos;
    // "\\?\" and "\\.\" name device and raw paths, not a server.
    std::string_view name(path.data() + 2, server - 2);
    if (name == "?" || name == ".") return std::string::npos;
    size_t share = path.find('\\', server + 1);
    if (share == server + 1) return std::string::npos;
    return share == std::string::npos ? path.size() : share + 1;
  }
  return std::string::npos;
}

// Every element after the root is a plain name: not empty, not "." or "..", no colon (a
// stream), no "?" or "*" (a device or wildcard path such as "\\?\" or "\\.\").
bool PlainElements(const std::string& path, size_t from) {
  size_t start = from;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string_view element(path.data() + start, end - start);
    if (element.empty() || element == "." || element == "..") return false;
    if (element.find_first_of(":?*") != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// The path in "\" form when it is absolute with plain elements, with no trailing "\" (other
// than a drive root's); empty otherwise.
std::string CleanAbsolute(std::string_view text) {
  std::string path = Backslashed(Trim(text));
  size_t root = RootLength(path);
  if (root == std::string::npos) return "";
  while (path.size() > root && path.back() == '\\') path.pop_back();
  if (root > path.size()) return "";
  return PlainElements(path, root) ? path : "";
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

bool IsPathBelow(std::string_view path, std::string_view folder) {
  std::string p = CleanAbsolute(path);
  std::string f = CleanAbsolute(folder);
  if (p.empty() || f.empty()) return false;
  if (f.back() != '\\') f += '\\';
  return p.size() > f.size() && SameText(std::string_view(p).substr(0, f.size()), f);
}

bool ProductProgramAllowed(std::string_view path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (!Trim(folder).empty() && IsPathBelow(path, folder)) return true;
  return false;
}
