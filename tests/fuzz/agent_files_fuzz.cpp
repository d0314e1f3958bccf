// Arbitrary bytes as the agent's settings file or information file, read the way the builder
// and explain read them: every key of the agent's accessors gives a bounded value, each entry
// read back is its own value, and the chain's facts come from them without failing. The same
// bytes as the settings file the agent rewrites: what it writes is what is read back.
#include <string>
#include <vector>

#include "agent/agent_files.h"
#include "agent/eligibility.h"
#include "fuzz_check.h"
#include "util/ini_edit.h"
#include "util/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TIniText ini(std::string_view(reinterpret_cast<const char*>(data), size));
  size_t checked = 0;
  for (const TIniText::Entry& e : ini.Entries()) {
    Check(e.value.find('\n') == std::string::npos && e.key.find('\n') == std::string::npos);
    Check(e.line >= 1 && e.sectionIndex >= 1);
    // The first section of a name answers; a later entry of the same key may be shadowed.
    if (++checked <= 64)
      Check(ini.Read(e.section.c_str(), e.key.c_str(), "\x01").size() <= IniValueLimit);
  }
  const TOriginalSettings original(ini);
  const TInfoSettings info(ini, TOverrideFlags{255, 1, 0, 255, 255, 255, 255, 255});
  for (const char* key : {"s2", "s11", "s34", "s99"})
    Check(original.AutoUpdateText(key).size() <= IniValueLimit);
  Check(info.RequestConfirmationBeforeDownload() && !info.RequestConfirmationBeforeInstall());
  const TOfferFacts facts = OfferFactsOf(original, info, true, int64_t(size) * 86400, false);
  const int stage = OfferStage(facts, [] { return true; });
  Check(stage >= 1 && stage <= StageOk);
  const TSizeTest test = SizeTestOf(info, info.NameOfUpdateFile(), info.NameOfInformFile());
  Check(test.name.size() <= IniValueLimit);

  std::string edited;
  const std::vector<TIniValue> values = {{"VersionOriginal", "101"},
                                         {"__ReAskSecondsLast", "01-JAN-2021 00:00:00"}};
  Check(IniTextWith(std::string_view(reinterpret_cast<const char*>(data), size), "OriginalSetup",
                    values, edited));
  const TIniText after(edited);
  Check(TOriginalSettings(after).VersionOriginal() == 101);
  Check(after.Read("OriginalSetup", "__ReAskSecondsLast", "") == values[1].value);
  return 0;
}
