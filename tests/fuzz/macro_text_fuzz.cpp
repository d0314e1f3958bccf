// A stored path from a settings file, expanded: the expander must end, stay in bounds and
// keep its promises whatever the text and the folder values hold.
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "paths/macro_text.h"

namespace {
// Folder values that are awkward: empty, a bare disk, a trailing backslash, a macro.
const char* const kValues[] = {"", "C:", "C:\\dir\\", "\\\\srv\\share", "<WinDir>x", "a|b", "..\\up"};

MacroLookups Lookups(unsigned char seed) {
  MacroLookups l;
  l.value = [seed](MacroValue v) {
    return std::string(kValues[(static_cast<unsigned>(v) + seed) % std::size(kValues)]);
  };
  l.date = [](char form) { return std::string(1, form); };
  l.fullPath = [](const std::string& p) { return p; };
  l.isLeadByte = [](char c) { return static_cast<unsigned char>(c) >= 0x81; };
  return l;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned char flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const MacroLookups lookups = Lookups(flags >> 2);
  const MacroExpansion e = ExpandMacroText(text, "\\", flags & 1, flags & 2, lookups);
  if (text.find('<') == std::string::npos) Check(e.text == text);
  for (const std::string& macro : e.emptyFolders) {
    Check(macro.size() > 2 && macro.front() == '<' && macro.back() == '>');
  }
  const std::string collapsed = CollapseBackslashes(text, lookups.isLeadByte);
  Check(collapsed.size() <= text.size());
  Check(text.empty() || collapsed[0] == text[0]);
  Check(ResolveRelativeParts(text, lookups.fullPath) == text);
  return 0;
}
