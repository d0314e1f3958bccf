// Path helpers that know double-byte characters.
#include <string>
#include <string_view>

#include "util/text.h"

namespace {

// One table serves the whole process and is all false until SetActiveLeadBytes copies one in;
// every overload called without a table reads it.
TLeadBytes& Active() {
  static TLeadBytes table;
  return table;
}

// Position of the last separator that starts a character, npos when none.
size_t LastSeparator(std::string_view text, std::string_view separators, const TLeadBytes& lead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte takes the next byte with it, so a trail byte equal to a separator is never taken
    // for one.
    if (lead.Is(text[i])) {
      ++i;  // the second byte belongs to this character, whatever its value
    } else if (separators.find(text[i]) != std::string_view::npos) {
      found = i;
    }
  }
  return found;
}

bool IsDriveRoot(std::string_view path) { return path.size() == 3 && path[1] == ':'; }

}  // namespace

TLeadBytes LeadBytesFromRanges(const unsigned char* ranges, size_t count) {
  TLeadBytes table;
  // Pairs are read until a zero pair is met or fewer than two bytes remain; b < 256 ends the inner
  // loop when a range ends at 255, where b <= 255 alone would always hold.
  for (size_t i = 0; i + 1 < count && (ranges[i] != 0 || ranges[i + 1] != 0); i += 2) {
    for (unsigned b = ranges[i]; b <= ranges[i + 1] && b < 256; ++b) table.lead[b] = true;
  }
  return table;
}

TLeadBytes LeadBytesForCodePage(unsigned codePage) {
  static const unsigned char ShiftJis[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  static const unsigned char Wide[] = {0x81, 0xFE, 0, 0};  // GBK, Unified Hangul, Big5
  switch (codePage) {
    // sizeof counts the closing zero pair too, and that pair stops the reading.
    case 932: return LeadBytesFromRanges(ShiftJis, sizeof ShiftJis);
    case 936:
    case 949:
    case 950: return LeadBytesFromRanges(Wide, sizeof Wide);
    default: return {};
  }
}

const TLeadBytes& ActiveLeadBytes() { return Active(); }
void SetActiveLeadBytes(const TLeadBytes& table) { Active() = table; }

bool IsTrailByteAt(std::string_view text, size_t pos, const TLeadBytes& lead) {
  if (pos >= text.size()) return false;
  size_t i = 0;
  while (i < pos) i += lead.Is(text[i]) ? 2 : 1;
  return i != pos;
}

std::string WithBackslash(const std::string& path, bool add, const TLeadBytes& lead) {
  std::string out = path;
  bool endsInSeparator =
      !out.empty() && out.back() == '\\' && !IsTrailByteAt(out, out.size() - 1, lead);
  // A single trailing backslash is dropped first, so adding one afterwards yields exactly one.
  if (endsInSeparator && out.size() > 2 && !IsDriveRoot(out)) {
    out.pop_back();
    endsInSeparator = false;
  }
  if (add && !endsInSeparator) out.push_back('\\');
  return out;
}

std::string WithBackslash(const std::string& path, bool add) {
  return WithBackslash(path, add, Active());
}

std::string ExtractFileName(const std::string& path, const TLeadBytes& lead) {
  // ':' is a separator here, so "C:a" gives "a"; ExtractFileDir does not split at ':'.
  const size_t cut = LastSeparator(path, "\\/:", lead);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExtractFileName(const std::string& path) { return ExtractFileName(path, Active()); }

std::string ExtractFileDir(const std::string& path, const TLeadBytes& lead) {
  const size_t cut = LastSeparator(path, "\\/", lead);
  if (cut == std::string::npos) return "";
  // A root keeps its separator: the folder of "C:\a" is "C:\", of "\a" is "\".
  if (cut == 0 || path[cut - 1] == ':') return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

std::string ExtractFileDir(const std::string& path) { return ExtractFileDir(path, Active()); }

std::string FileBaseName(const std::string& path, bool allExtensions) {
  const std::string name = ExtractFileName(path);
  // Either the first or the last dot ends the base: "a.tar.gz" gives "a" or "a.tar".
  const size_t dot = allExtensions ? name.find('.') : name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
