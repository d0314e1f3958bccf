// Accessors of the agent's settings file ("<name>.original"), read key by key; each write
// replaces the file whole.
#include "agent/agent_settings_win32.h"
#include "agent/agent_files.h"
#include "agent/agent_state.h"
#include "agent/agent_time.h"
#include "util/settings_win32.h"
#include "util/text.h"

namespace {

// Integers go to the "OriginalSetup" section, at the path OriginalFilePath() gives at the time of
// each write.
void SetInt(const char* key, int64_t value) {
  WriteIniInt64(OriginalFilePath(), "OriginalSetup", key, value);
}

// A "Last" moment and its readable companion for people (never read back), both in one
// replacement of the file.
void SetLast(const char* key, int64_t value) {
  // The companion's key is the key with "__" in front: "ProbeSecondsLast" also writes
  // "__ProbeSecondsLast", holding ReadableStamp of the same value.
  const std::string number = IntToStr(value), companion = std::string("__") + key,
                    stamp = ReadableStamp(value);
  const TIniValue values[] = {{key, number}, {companion, stamp}};
  WriteIniValues(OriginalFilePath(), "OriginalSetup", values);
}

// The settings file's path is built anew at every read.
class OriginalProfile final : public TIniSource {
public:
  // Section, key and default come from the caller (TOriginalSettings), so this source can serve
  // any section of the file.
  std::string Read(const char* section, const char* key, const std::string& def) const override {
    return ReadIniString(OriginalFilePath(), section, key, def);
  }
};

}  // namespace

// One function-local static source serves every call, and each call builds a fresh
// TOriginalSettings over it, so this file keeps no read value between calls.
TOriginalSettings OriginalSettings() {
  static const OriginalProfile file;
  return TOriginalSettings(file);
}

namespace Original {

// Getters take key names and defaults from TOriginalSettings; setters name their keys here, with
// SetLast for the two "Last" moments and SetInt for intervals, versions and the stamp.
int64_t ProbeSecondsInterval() { return OriginalSettings().ProbeSecondsInterval(); }
void SetProbeSecondsInterval(int64_t value) { SetInt("ProbeSecondsInterval", value); }
int64_t ProbeSecondsLast() { return OriginalSettings().ProbeSecondsLast(); }
void SetProbeSecondsLast(int64_t value) { SetLast("ProbeSecondsLast", value); }
int64_t ReAskSecondsInterval() { return OriginalSettings().ReAskSecondsInterval(); }
void SetReAskSecondsInterval(int64_t value) { SetInt("ReAskSecondsInterval", value); }
int64_t ReAskSecondsLast() { return OriginalSettings().ReAskSecondsLast(); }
void SetReAskSecondsLast(int64_t value) { SetLast("ReAskSecondsLast", value); }
int32_t VersionOriginal() { return OriginalSettings().VersionOriginal(); }
void SetVersionOriginal(int64_t value) { SetInt("VersionOriginal", value); }
int32_t Stamp() { return OriginalSettings().Stamp(); }
void SetStamp(int64_t value) { SetInt("Stamp", value); }
int32_t VersionAnnounced() { return OriginalSettings().VersionAnnounced(); }
void SetVersionAnnounced(int64_t value) { SetInt("VersionAnnounced", value); }
std::string DeltaRefused() { return OriginalSettings().DeltaRefused(); }
// The hash is written as the caller's text, unchanged, through a single-key write.
void SetDeltaRefused(const std::string& updateSha256) {
  WriteIniString(OriginalFilePath(), "OriginalSetup", "DeltaRefused", updateSha256);
}
// From here on there are only getters: this file reads these values but never writes them.
std::string ProgramName() { return OriginalSettings().ProgramName(); }

// These are the product folders; an empty one is skipped when the program to stop and start is
// checked against them.
std::string TargetDir() { return OriginalSettings().TargetDir(); }
std::string SharedDir() { return OriginalSettings().SharedDir(); }
std::string AuxiliaryDir() { return OriginalSettings().AuxiliaryDir(); }

std::string StartUpLink() { return OriginalSettings().StartUpLink(); }
std::string CheckforNewUpdateLink() { return OriginalSettings().CheckforNewUpdateLink(); }

std::string BtnText() { return OriginalSettings().BtnText(); }
std::string Error() { return OriginalSettings().Error(); }
std::string Confirm() { return OriginalSettings().Confirm(); }
std::string Attention() { return OriginalSettings().Attention(); }
int32_t CharSet() { return OriginalSettings().CharSet(); }
std::string FontName() { return OriginalSettings().FontName(); }
int32_t FontSize() { return OriginalSettings().FontSize(); }

// The key is passed through unchanged; TOriginalSettings decides where it is looked up.
std::string AutoUpdateText(const std::string& key) { return OriginalSettings().AutoUpdateText(key); }

}  // namespace Original
