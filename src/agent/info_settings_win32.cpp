// Accessors of the downloaded information file, read key by key; the switches that a host or a
// restart may override go through their override flag first.
#include "agent/agent_files.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "util/settings_win32.h"

namespace {

// The information file's path is built anew at every read.
class InfoProfile final : public TIniSource {
public:
  std::string Read(const char* section, const char* key, const std::string& def) const override {
    return ReadIniString(InfoFilePath(), section, key, def);
  }
};

}  // namespace

const TIniSource& InfoFile() {
  static const InfoProfile file;
  return file;
}

// Made anew for every read: the override flags may change between two reads.
TInfoSettings InfoSettings() {
  static const InfoProfile file;
  return TInfoSettings(file, AgentState().overrides);
}

namespace Info {

std::string DownloadURL_UPDATE() { return InfoSettings().DownloadURL_UPDATE(); }
std::string NameOfUpdateFile() { return InfoSettings().NameOfUpdateFile(); }
int32_t SizeOfUpdateFile() { return InfoSettings().SizeOfUpdateFile(); }
bool RequestConfirmationBeforeDownload() { return InfoSettings().RequestConfirmationBeforeDownload(); }
bool RequestConfirmationBeforeDownloadForce() {
  return InfoSettings().RequestConfirmationBeforeDownloadForce();
}
bool RequestConfirmationBeforeInstall() { return InfoSettings().RequestConfirmationBeforeInstall(); }
bool RequestConfirmationBeforeInstallForce() {
  return InfoSettings().RequestConfirmationBeforeInstallForce();
}
bool BackgroundUpdate() { return InfoSettings().BackgroundUpdate(); }
std::string ShutDownMethod() { return InfoSettings().ShutDownMethod(); }
bool RestartProcess() { return InfoSettings().RestartProcess(); }
bool InformFinish() { return InfoSettings().InformFinish(); }
std::string RunningProcess() { return InfoSettings().RunningProcess(); }
std::string ProgramName() { return InfoSettings().ProgramName(); }
int32_t VersionNew() { return InfoSettings().VersionNew(); }
int32_t Stamp() { return InfoSettings().Stamp(); }
std::string ValidVersions() { return InfoSettings().ValidVersions(); }
bool RemoveStartUpShortcut() { return InfoSettings().RemoveStartUpShortcut(); }
bool RemoveCheckForNewUpdateShortcut() { return InfoSettings().RemoveCheckForNewUpdateShortcut(); }

bool AutoInform() { return InfoSettings().AutoInform(); }

std::string DownloadURL_INFORM() { return InfoSettings().DownloadURL_INFORM(); }
std::string NameOfInformFile() { return InfoSettings().NameOfInformFile(); }
int32_t SizeOfInformFile() { return InfoSettings().SizeOfInformFile(); }
int32_t AutoInformW() { return InfoSettings().AutoInformW(); }
int32_t AutoInformH() { return InfoSettings().AutoInformH(); }

}  // namespace Info

bool AskBeforeCheck() { return AgentState().overrides[ofAskBeforeCheck] == 1; }
