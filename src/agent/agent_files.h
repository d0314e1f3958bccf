#pragma once
// The agent's two settings files as plain readers: every key with its section, type and
// default in one table (agent_file_keys.cpp, which the agent itself does not need), and
// accessors over a TIniSource. The agent reads through the private-profile calls; the builder
// and the tests read the same keys from file bytes, so both see one set of rules.
#include <cstdint>
#include <string>
#include <vector>

#include "agent/agent_state.h"
#include "util/ini_text.h"

// How a key's text is taken.
enum class TKeyType {
  Text,     // as it stands
  Integer,  // signed 64-bit decimal; missing or malformed gives the default
  Int32,    // an Integer of which the low 32 bits are used
  Switch,   // on only for the exact text "1"
};

struct TAgentKey {
  const char* section;
  const char* key;
  TKeyType type;
  const char* def;      // the default as text ("" for none)
  const char* writer;   // who writes it
  const char* meaning;  // one line for people
};

// Every key the agent reads from its settings file ("<name>.original") and from the
// information file, in file order.
const std::vector<TAgentKey>& SettingsFileKeys();
const std::vector<TAgentKey>& InfoFileKeys();
// The key of the table with that section and name (ignoring case), or null.
const TAgentKey* FindAgentKey(const std::vector<TAgentKey>& keys, const std::string& section,
                              const std::string& key);

// The agent's own wording of an [AutoUpdate] text ("s3", "s31", ...); empty for the texts the
// installation supplies.
const char* AgentTextDefault(const std::string& key);

// The settings file.
class TOriginalSettings {
public:
  explicit TOriginalSettings(const TIniSource& file) : file_(file) {}
  // [OriginalSetup]
  int64_t ProbeSecondsInterval() const { return Int("OriginalSetup", "ProbeSecondsInterval"); }
  int64_t ProbeSecondsLast() const { return Int("OriginalSetup", "ProbeSecondsLast"); }
  int64_t ReAskSecondsInterval() const { return Int("OriginalSetup", "ReAskSecondsInterval"); }
  int64_t ReAskSecondsLast() const { return Int("OriginalSetup", "ReAskSecondsLast"); }
  int32_t VersionOriginal() const { return LowInt32(Int("OriginalSetup", "VersionOriginal")); }
  int32_t Stamp() const { return LowInt32(Int("OriginalSetup", "Stamp")); }
  int32_t VersionAnnounced() const { return LowInt32(Int("OriginalSetup", "VersionAnnounced")); }
  std::string DeltaRefused() const { return Text("OriginalSetup", "DeltaRefused"); }
  std::string ProgramName() const { return Text("OriginalSetup", "ProgramName"); }
  // [Directories]
  std::string TargetDir() const { return Text("Directories", "TargetDir"); }
  std::string SharedDir() const { return Text("Directories", "SharedDir"); }
  std::string AuxiliaryDir() const { return Text("Directories", "AuxiliaryDir"); }
  // [UnInstall]
  std::string StartUpLink() const { return Text("UnInstall", "StartUpLink"); }
  std::string CheckforNewUpdateLink() const { return Text("UnInstall", "CheckforNewUpdateLink"); }
  // [MsgBox]
  std::string BtnText() const;
  std::string Error() const { return Text("MsgBox", "Error", "Error"); }
  std::string Confirm() const { return Text("MsgBox", "Confirm", "Confirm"); }
  std::string Attention() const { return Text("MsgBox", "Attention", "Attention"); }
  int32_t CharSet() const { return LowInt32(Int("MsgBox", "CharSet", 0)); }
  std::string FontName() const { return Text("MsgBox", "FontName", "Tahoma"); }
  int32_t FontSize() const { return LowInt32(Int("MsgBox", "FontSize", 8)); }
  // [AutoUpdate] s2 … s35 with their built-in defaults (empty where the installation supplies
  // the text).
  std::string AutoUpdateText(const std::string& key) const;

private:
  std::string Text(const char* section, const char* key, const std::string& def = "") const {
    return file_.Read(section, key, def);
  }
  int64_t Int(const char* section, const char* key, int64_t def = 0) const;
  const TIniSource& file_;
};

// The information file. The switches marked overridable are taken from their override flag
// when it is set.
class TInfoSettings {
public:
  TInfoSettings(const TIniSource& file, const TOverrideFlags& overrides)
      : file_(file), overrides_(overrides) {}
  // [NewSetup]
  std::string DownloadURL_UPDATE() const { return Text("NewSetup", "DownloadURL_UPDATE"); }
  std::string NameOfUpdateFile() const { return Text("NewSetup", "NameOfUpdateFile"); }
  int32_t SizeOfUpdateFile() const { return LowInt32(Int("NewSetup", "SizeOfUpdateFile")); }
  bool RequestConfirmationBeforeDownload() const {
    return Overridable(ofConfirmDownload, "RequestConfirmationBeforeDownload");
  }
  bool RequestConfirmationBeforeDownloadForce() const {
    return Overridable(ofConfirmDownloadForce, "RequestConfirmationBeforeDownloadForce");
  }
  bool RequestConfirmationBeforeInstall() const {
    return Overridable(ofConfirmInstall, "RequestConfirmationBeforeInstall");
  }
  bool RequestConfirmationBeforeInstallForce() const {
    return Overridable(ofConfirmInstallForce, "RequestConfirmationBeforeInstallForce");
  }
  bool BackgroundUpdate() const { return Overridable(ofBackground, "BackgroundUpdate"); }
  std::string ShutDownMethod() const { return Text("NewSetup", "ShutDownMethod"); }
  bool RestartProcess() const { return Overridable(ofRestart, "RestartProcess"); }
  bool InformFinish() const { return Overridable(ofInformFinish, "InformFinish"); }
  std::string RunningProcess() const { return Text("NewSetup", "RunningProcess"); }
  std::string ProgramName() const { return Text("NewSetup", "ProgramName"); }
  int32_t VersionNew() const { return LowInt32(Int("NewSetup", "VersionNew")); }
  int32_t Stamp() const { return LowInt32(Int("NewSetup", "Stamp")); }
  std::string ValidVersions() const { return Text("NewSetup", "ValidVersions"); }
  bool RemoveStartUpShortcut() const { return Switch("RemoveStartUpShortcut"); }
  bool RemoveCheckForNewUpdateShortcut() const {
    return Switch("RemoveCheckForNewUpdateShortcut");
  }
  // [General]: true only when AutoInform reads as the number 1 ("01" counts).
  bool AutoInform() const { return Int("General", "AutoInform") == 1; }
  // [AutoInform]
  std::string DownloadURL_INFORM() const { return Text("AutoInform", "DownloadURL_INFORM"); }
  std::string NameOfInformFile() const { return Text("AutoInform", "NameOfInformFile"); }
  int32_t SizeOfInformFile() const { return LowInt32(Int("AutoInform", "SizeOfInformFile")); }
  int32_t AutoInformW() const { return LowInt32(Int("AutoInform", "AutoInformW", 360)); }
  int32_t AutoInformH() const { return LowInt32(Int("AutoInform", "AutoInformH", 360)); }

private:
  std::string Text(const char* section, const char* key) const {
    return file_.Read(section, key, "");
  }
  int64_t Int(const char* section, const char* key, int64_t def = 0) const;
  // Only the exact text "1" is on: "01", "yes" and "true" are not.
  bool Switch(const char* key) const { return file_.Read("NewSetup", key, "0") == "1"; }
  // A set flag decides alone, so the file is read only while the flag is unset.
  bool Overridable(TOverrideFlag flag, const char* key) const {
    const uint8_t value = overrides_[flag];
    return EffectiveSwitch(value, value == OverrideUnset && Switch(key));
  }
  const TIniSource& file_;
  TOverrideFlags overrides_;
};
