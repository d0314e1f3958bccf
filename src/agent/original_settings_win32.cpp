// Accessors of the agent's settings file ("<name>.original"), read and written key by key.
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_time.h"
#include "util/settings_win32.h"

namespace {

std::string Text(const char* section, const char* key, const std::string& def = "") {
  return ReadIniString(OriginalFilePath(), section, key, def);
}

int64_t Int(const char* section, const char* key, int64_t def = 0) {
  return ReadIniInt64(OriginalFilePath(), section, key, def);
}

void SetInt(const char* key, int64_t value) {
  WriteIniInt64(OriginalFilePath(), "OriginalSetup", key, value);
}

// A "Last" moment and, right after it, its readable companion for people (never read back).
void SetLast(const char* key, int64_t value) {
  SetInt(key, value);
  WriteIniString(OriginalFilePath(), "OriginalSetup", std::string("__") + key,
                 ReadableStamp(value));
}

struct TextDefault {
  const char* key;
  const char* text;
};

// The agent's own wording; every other text comes from the installation.
constexpr TextDefault AutoUpdateDefaults[] = {
    {"s3", "File Download Aborted!"},     {"s4", "File not Found!"},
    {"s5", "Unable to Download File!"},   {"s31", "Downloading INFO File..."},
    {"s32", "Downloading UPDATE File..."}, {"s33", "Downloading INFORM File..."},
    {"s34", "New Version"},               {"s35", "Download"},
};

}  // namespace

namespace Original {

int64_t ProbeSecondsInterval() { return Int("OriginalSetup", "ProbeSecondsInterval"); }
void SetProbeSecondsInterval(int64_t value) { SetInt("ProbeSecondsInterval", value); }
int64_t ProbeSecondsLast() { return Int("OriginalSetup", "ProbeSecondsLast"); }
void SetProbeSecondsLast(int64_t value) { SetLast("ProbeSecondsLast", value); }
int64_t ReAskSecondsInterval() { return Int("OriginalSetup", "ReAskSecondsInterval"); }
void SetReAskSecondsInterval(int64_t value) { SetInt("ReAskSecondsInterval", value); }
int64_t ReAskSecondsLast() { return Int("OriginalSetup", "ReAskSecondsLast"); }
void SetReAskSecondsLast(int64_t value) { SetLast("ReAskSecondsLast", value); }
int32_t VersionOriginal() { return LowInt32(Int("OriginalSetup", "VersionOriginal")); }
void SetVersionOriginal(int64_t value) { SetInt("VersionOriginal", value); }
int32_t Stamp() { return LowInt32(Int("OriginalSetup", "Stamp")); }
void SetStamp(int64_t value) { SetInt("Stamp", value); }
int32_t VersionAnnounced() { return LowInt32(Int("OriginalSetup", "VersionAnnounced")); }
void SetVersionAnnounced(int64_t value) { SetInt("VersionAnnounced", value); }
std::string ProgramName() { return Text("OriginalSetup", "ProgramName"); }

std::string TargetDir() { return Text("Directories", "TargetDir"); }
std::string SharedDir() { return Text("Directories", "SharedDir"); }
std::string AuxiliaryDir() { return Text("Directories", "AuxiliaryDir"); }

std::string StartUpLink() { return Text("UnInstall", "StartUpLink"); }
std::string CheckforNewUpdateLink() { return Text("UnInstall", "CheckforNewUpdateLink"); }

std::string BtnText() {
  return Text("MsgBox", "BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
}
std::string Error() { return Text("MsgBox", "Error", "Error"); }
std::string Confirm() { return Text("MsgBox", "Confirm", "Confirm"); }
std::string Attention() { return Text("MsgBox", "Attention", "Attention"); }
int32_t CharSet() { return LowInt32(Int("MsgBox", "CharSet", 0)); }
std::string FontName() { return Text("MsgBox", "FontName", "Tahoma"); }
int32_t FontSize() { return LowInt32(Int("MsgBox", "FontSize", 8)); }

std::string AutoUpdateText(const std::string& key) {
  std::string def;
  for (const TextDefault& d : AutoUpdateDefaults)
    if (key == d.key) def = d.text;
  return ReadIniString(OriginalFilePath(), "AutoUpdate", key, def);
}

}  // namespace Original
