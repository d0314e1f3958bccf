// Arbitrary bytes as the language block of a package, read for any user language: the section
// chosen is one of the block's items or "*", and every text lookup ends.
#include <string>

#include "fuzz_check.h"
#include "package/language_texts.h"
#include "package/package_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int languageId = data[0] | (data[1] & 0x0F) << 8;
  TGFileInfo info;
  info.LangBlock.assign(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string section = ChooseLanguageSection(info.LangBlock, languageId);
  Check(section == "*" || info.LangBlock.find(section) != std::string::npos);
  LanguageName(languageId);

  ResetChosenLanguageSection();
  SetUserLanguageId(languageId);
  for (const auto& entry : DefaultLanguageTexts()) info.LangString(entry.first, entry.second);
  info.LangString("", "");
  Check(ChosenLanguageSection() == section);
  info.Charset();
  info.FontSize();
  info.FontName();
  return 0;
}
