#pragma once
// The agent's two settings files, both beside the running file and both read anew at every
// access through the private-profile calls (the plain agent and its copy share them):
// the settings file (Original::, "<name>.original") describing the installed product, its
// schedule and texts, and the information file (Info::) downloaded at every probe.
#include <cstdint>
#include <string>

#include "agent/agent_files.h"

// The folder of the agent's files, with a trailing backslash: the running file's folder unless
// SetAgentFolder named another. Every file the agent keeps beside itself (settings,
// information, downloads) is built from it, so that tests can work in a scratch folder.
std::string AgentFolder();
// An empty path goes back to the running file's folder.
void SetAgentFolder(const std::string& path);

// Full paths, built anew at every call from AgentFolder() and the package.
std::string OriginalFilePath();
std::string InfoFilePath();

// The two files as plain readers over the private-profile calls (the information file with
// the current override flags); the accessors below read through them.
TOriginalSettings OriginalSettings();
TInfoSettings InfoSettings();

// Local date and time as whole seconds since 30 December 1899 00:00.
int64_t NowSeconds();

namespace Original {
// [OriginalSetup]
int64_t ProbeSecondsInterval();
void SetProbeSecondsInterval(int64_t value);
int64_t ProbeSecondsLast();
void SetProbeSecondsLast(int64_t value);  // with "__ProbeSecondsLast"
int64_t ReAskSecondsInterval();
void SetReAskSecondsInterval(int64_t value);
int64_t ReAskSecondsLast();
void SetReAskSecondsLast(int64_t value);  // with "__ReAskSecondsLast"
int32_t VersionOriginal();
void SetVersionOriginal(int64_t value);
int32_t Stamp();
void SetStamp(int64_t value);
// The highest version an announcement (the inform cycle) has shown: it is not announced again.
// Kept apart from VersionOriginal, which only an installed update raises.
int32_t VersionAnnounced();
void SetVersionAnnounced(int64_t value);
std::string DeltaRefused();
void SetDeltaRefused(const std::string& updateSha256);
std::string ProgramName();
// [Directories]
std::string TargetDir();
std::string SharedDir();
std::string AuxiliaryDir();
// [UnInstall]
std::string StartUpLink();
std::string CheckforNewUpdateLink();
// [MsgBox]
std::string BtnText();
std::string Error();
std::string Confirm();
std::string Attention();
int32_t CharSet();
std::string FontName();
int32_t FontSize();
// [AutoUpdate] s2 … s35 with their built-in defaults (empty where the installation supplies
// the text).
std::string AutoUpdateText(const std::string& key);
}  // namespace Original

// The downloaded information file itself, for sections read as a whole ([Delta]).
const TIniSource& InfoFile();

namespace Info {
// [NewSetup]
std::string DownloadURL_UPDATE();
std::string NameOfUpdateFile();
int32_t SizeOfUpdateFile();
bool RequestConfirmationBeforeDownload();       // overridable
bool RequestConfirmationBeforeDownloadForce();  // overridable
bool RequestConfirmationBeforeInstall();        // overridable
bool RequestConfirmationBeforeInstallForce();   // overridable
bool BackgroundUpdate();                        // overridable
std::string ShutDownMethod();
bool RestartProcess();  // overridable
bool InformFinish();    // overridable
std::string RunningProcess();
std::string ProgramName();
int32_t VersionNew();
int32_t Stamp();
std::string ValidVersions();
bool RemoveStartUpShortcut();
bool RemoveCheckForNewUpdateShortcut();
// [General]: true only when AutoInform reads as the number 1 ("01" counts).
bool AutoInform();
// [AutoInform]
std::string DownloadURL_INFORM();
std::string NameOfInformFile();
int32_t SizeOfInformFile();
int32_t AutoInformW();
int32_t AutoInformH();
}  // namespace Info

// True only when its override flag is 1 (there is no file key).
bool AskBeforeCheck();
