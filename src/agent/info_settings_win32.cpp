// Accessors of the downloaded information file, read key by key; the switches that a host or a
// restart may override go through their override flag first.
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "util/settings_win32.h"

namespace {

std::string Text(const char* section, const char* key) {
  return ReadIniString(InfoFilePath(), section, key, "");
}

int64_t Int(const char* section, const char* key, int64_t def = 0) {
  return ReadIniInt64(InfoFilePath(), section, key, def);
}

// Only the exact text "1" is on: "01", "yes" and "true" are not.
bool Switch(const char* key) { return ReadIniString(InfoFilePath(), "NewSetup", key, "0") == "1"; }

// A set flag decides alone, so the file is read only while the flag is unset.
bool Overridable(TOverrideFlag flag, const char* key) {
  const uint8_t value = AgentState().overrides[flag];
  return EffectiveSwitch(value, value == OverrideUnset && Switch(key));
}

}  // namespace

namespace Info {

std::string DownloadURL_UPDATE() { return Text("NewSetup", "DownloadURL_UPDATE"); }
std::string NameOfUpdateFile() { return Text("NewSetup", "NameOfUpdateFile"); }
int32_t SizeOfUpdateFile() { return LowInt32(Int("NewSetup", "SizeOfUpdateFile")); }
bool RequestConfirmationBeforeDownload() {
  return Overridable(ofConfirmDownload, "RequestConfirmationBeforeDownload");
}
bool RequestConfirmationBeforeDownloadForce() {
  return Overridable(ofConfirmDownloadForce, "RequestConfirmationBeforeDownloadForce");
}
bool RequestConfirmationBeforeInstall() {
  return Overridable(ofConfirmInstall, "RequestConfirmationBeforeInstall");
}
bool RequestConfirmationBeforeInstallForce() {
  return Overridable(ofConfirmInstallForce, "RequestConfirmationBeforeInstallForce");
}
bool BackgroundUpdate() { return Overridable(ofBackground, "BackgroundUpdate"); }
std::string ShutDownMethod() { return Text("NewSetup", "ShutDownMethod"); }
bool RestartProcess() { return Overridable(ofRestart, "RestartProcess"); }
bool InformFinish() { return Overridable(ofInformFinish, "InformFinish"); }
std::string RunningProcess() { return Text("NewSetup", "RunningProcess"); }
std::string ProgramName() { return Text("NewSetup", "ProgramName"); }
int32_t VersionNew() { return LowInt32(Int("NewSetup", "VersionNew")); }
int32_t Stamp() { return LowInt32(Int("NewSetup", "Stamp")); }
std::string ValidVersions() { return Text("NewSetup", "ValidVersions"); }
bool RemoveStartUpShortcut() { return Switch("RemoveStartUpShortcut"); }
bool RemoveCheckForNewUpdateShortcut() { return Switch("RemoveCheckForNewUpdateShortcut"); }

bool AutoInform() { return Int("General", "AutoInform") == 1; }

std::string DownloadURL_INFORM() { return Text("AutoInform", "DownloadURL_INFORM"); }
std::string NameOfInformFile() { return Text("AutoInform", "NameOfInformFile"); }
int32_t SizeOfInformFile() { return LowInt32(Int("AutoInform", "SizeOfInformFile")); }
int32_t AutoInformW() { return LowInt32(Int("AutoInform", "AutoInformW", 360)); }
int32_t AutoInformH() { return LowInt32(Int("AutoInform", "AutoInformH", 360)); }

}  // namespace Info

bool AskBeforeCheck() { return AgentState().overrides[ofAskBeforeCheck] == 1; }
