// Arbitrary bytes as language file text: the UTF-8 and UTF-16 readers stay inside them, what
// they give is UTF-8, and conversion either succeeds or names a character.
#include <string>

#include "common/charset_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<int>& pages = PackageCodePages();
  int codePage = pages[data[0] % pages.size()];
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  size_t bad = FirstInvalidUtf8(text);
  Check(IsValidUtf8(text) == (bad == std::string::npos));
  if (bad != std::string::npos) Check(bad < text.size() && IsValidUtf8(text.substr(0, bad)));

  std::string utf8;
  for (bool bigEndian : {false, true})
    if (Utf16ToUtf8(text, bigEndian, utf8)) Check(IsValidUtf8(utf8));

  Check(IsValidUtf8(DecodeText(text, codePage)));

  std::string out, badChar;
  if (!EncodeText(text, codePage, out, badChar)) Check(!badChar.empty());
  return 0;
}
