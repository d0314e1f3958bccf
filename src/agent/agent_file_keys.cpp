// The table of every key the agent reads from its two files, for the builder and for people:
// the agent reads each key through its accessor and needs none of this.
#include "agent/agent_files.h"
#include "ui/markup.h"
#include "util/text.h"

namespace {

using K = TKeyType;
// The three writer labels of the tables' writer column: the installation alone, the installation
// and then the agent (it records later values), and the publisher of the information file.
constexpr const char* Install = "installation";
constexpr const char* InstallAgent = "installation; the agent";
constexpr const char* Publisher = "publisher";

}  // namespace

// A function-local static: the vector is built once, on the first call, and every call returns
// that same vector, which lives until the program ends. The rows only describe the keys; each
// accessor in agent_files.h carries its own default, so a default changed here must be changed
// there as well (Error "Error", FontSize 8, BtnText DefaultButtonTexts). The [AutoUpdate] defaults
// come from AgentTextDefault, the same source AutoUpdateText reads with, so those cannot drift
// apart.
const std::vector<TAgentKey>& SettingsFileKeys() {
  // Each row is section, key, type, default text, writer and meaning. Integer rows keep all 64
  // bits, because spans may be -1 and moments (seconds since 30 Dec 1899) pass 2^31. Int32 rows
  // are read the same way, and their accessor keeps only the low 32 bits through LowInt32. Text
  // rows with an empty default have nothing built in, so the installation must write them.
  static const std::vector<TAgentKey> keys = {
      {"OriginalSetup", "VersionOriginal", K::Int32, "0", InstallAgent,
       "installed version; 0 or less stops every offer; the agent records the new version"},
      {"OriginalSetup", "ProbeSecondsInterval", K::Integer, "0", InstallAgent,
       "seconds between probes; 0 once per agent run, -1 never"},
      {"OriginalSetup", "ProbeSecondsLast", K::Integer, "0", "the agent",
       "moment of the last probe (seconds since 30 Dec 1899)"},
      {"OriginalSetup", "ReAskSecondsInterval", K::Integer, "0", InstallAgent,
       "seconds before the same offer is made again; 0 or less never"},
      {"OriginalSetup", "ReAskSecondsLast", K::Integer, "0", "the agent",
       "moment the last offer was found"},
      {"OriginalSetup", "Stamp", K::Int32, "0", "the agent",
       "stamp of the last offer found; a different one is offered at once"},
      {"OriginalSetup", "VersionAnnounced", K::Int32, "0", "the agent",
       "highest version an announcement has shown; it is not announced again"},
      {"OriginalSetup", "DeltaRefused", K::Text, "", "the agent",
       "SHA-256 of the update whose delta did not rebuild here; that delta is not tried again"},
      {"OriginalSetup", "ProgramName", K::Text, "", Install,
       "product name for PROG_NAME in the question before a check (s22-s24)"},
      {"Directories", "TargetDir", K::Text, "", Install, "product folder (<InstallDir>)"},
      {"Directories", "SharedDir", K::Text, "", Install, "shared folder (<InstallCommonDir>)"},
      {"Directories", "AuxiliaryDir", K::Text, "", Install, "auxiliary folder (<InstallAuxDir>)"},
      {"UnInstall", "StartUpLink", K::Text, "", Install,
       "start-up shortcut, removed after an update when the offer asks"},
      {"UnInstall", "CheckforNewUpdateLink", K::Text, "", Install,
       "check-for-update shortcut, removed after an update when the offer asks"},
      {"MsgBox", "BtnText", K::Text, DefaultButtonTexts, Install, "button captions of the boxes"},
      {"MsgBox", "Error", K::Text, "Error", Install, "caption of error boxes"},
      {"MsgBox", "Confirm", K::Text, "Confirm", Install, "caption of questions"},
      {"MsgBox", "Attention", K::Text, "Attention", Install, "caption of notices"},
      {"MsgBox", "CharSet", K::Int32, "0", Install,
       "character set of boxes, status line and inform window (its code page for texts)"},
      {"MsgBox", "FontName", K::Text, "Tahoma", Install, "font face"},
      {"MsgBox", "FontSize", K::Int32, "8", Install, "font size in points"},
      {"AutoUpdate", "s2", K::Text, "", Install, "manual check without a connection"},
      {"AutoUpdate", "s3", K::Text, AgentTextDefault("s3"), Install, "download aborted"},
      {"AutoUpdate", "s4", K::Text, AgentTextDefault("s4"), Install, "local file not found"},
      {"AutoUpdate", "s5", K::Text, AgentTextDefault("s5"), Install, "web download failed"},
      {"AutoUpdate", "s11", K::Text, "", Install, "first part of the download message"},
      {"AutoUpdate", "s12", K::Text, "", Install, "its second part, no install question"},
      {"AutoUpdate", "s13", K::Text, "", Install, "its second part, install question to come"},
      {"AutoUpdate", "s18", K::Text, "", Install, "s12 of the forced download notice"},
      {"AutoUpdate", "s19", K::Text, "", Install, "s13 of the forced download notice"},
      {"AutoUpdate", "s14", K::Text, "", Install, "question before installing"},
      {"AutoUpdate", "s20", K::Text, "", Install, "forced install notice"},
      {"AutoUpdate", "s15", K::Text, "", Install, "please close PROG_NAME (repeated)"},
      {"AutoUpdate", "s16", K::Text, "", Install, "update finished"},
      {"AutoUpdate", "s17", K::Text, "", Install, "restart question appended to s16"},
      {"AutoUpdate", "s21", K::Text, "", Install, "manual check found nothing"},
      {"AutoUpdate", "s22", K::Text, "", Install, "question before a check, part 1"},
      {"AutoUpdate", "s23", K::Text, "", Install, "part 2 (left out for a local location)"},
      {"AutoUpdate", "s24", K::Text, "", Install, "part 3"},
      {"AutoUpdate", "s31", K::Text, AgentTextDefault("s31"), Install, "status line"},
      {"AutoUpdate", "s32", K::Text, AgentTextDefault("s32"), Install, "status line"},
      {"AutoUpdate", "s33", K::Text, AgentTextDefault("s33"), Install, "status line"},
      {"AutoUpdate", "s34", K::Text, AgentTextDefault("s34"), Install, "inform window caption"},
      {"AutoUpdate", "s35", K::Text, AgentTextDefault("s35"), Install, "inform window button"},
  };
  // The reference stays valid for the rest of the program, so callers may keep pointers into it.
  return keys;
}

// Built once, like the settings table. Switch rows are on only for the exact text "1".
// TInfoSettings also takes several of them (the confirmations, BackgroundUpdate, RestartProcess,
// InformFinish) from an override flag when that flag is set, so this table does not decide the
// final value alone. The two shortcut-removal switches have no override.
const std::vector<TAgentKey>& InfoFileKeys() {
  // General/AutoInform is an Integer, not a Switch: its accessor compares the number with 1, so
  // "01" turns it on, where a Switch row would stay off. AutoInformW and AutoInformH default to
  // 360, as their accessors do.
  static const std::vector<TAgentKey> keys = {
      {"NewSetup", "DownloadURL_UPDATE", K::Text, "", Publisher,
       "http(s) location of the update and inform files; empty: nothing is done"},
      {"NewSetup", "NameOfUpdateFile", K::Text, "", Publisher, "file name of the update setup"},
      {"NewSetup", "SizeOfUpdateFile", K::Int32, "0", Publisher, "its size in bytes"},
      {"NewSetup", "VersionNew", K::Int32, "0", Publisher, "version offered"},
      {"NewSetup", "Stamp", K::Int32, "0", Publisher,
       "identity of this offer; a new one is offered at once"},
      {"NewSetup", "ValidVersions", K::Text, "", Publisher,
       "installed versions the offer applies to (\"100,101\", no blanks); empty: all"},
      {"NewSetup", "ShutDownMethod", K::Text, "", Publisher,
       "how the running product is stopped (one of five names)"},
      {"NewSetup", "RunningProcess", K::Text, "", Publisher,
       "the product's program, with folder macros such as <InstallDir>"},
      {"NewSetup", "RestartProcess", K::Switch, "0", Publisher,
       "start the product again when the update stopped it"},
      {"NewSetup", "ProgramName", K::Text, "", Publisher, "product name for PROG_NAME"},
      {"NewSetup", "RequestConfirmationBeforeDownload", K::Switch, "0", Publisher,
       "ask (or tell) before downloading"},
      {"NewSetup", "RequestConfirmationBeforeDownloadForce", K::Switch, "0", Publisher,
       "the download message is a notice with OK only"},
      {"NewSetup", "RequestConfirmationBeforeInstall", K::Switch, "0", Publisher,
       "ask (or tell) before installing"},
      {"NewSetup", "RequestConfirmationBeforeInstallForce", K::Switch, "0", Publisher,
       "the install message is a notice with OK only"},
      {"NewSetup", "BackgroundUpdate", K::Switch, "0", Publisher, "install without progress"},
      {"NewSetup", "InformFinish", K::Switch, "0", Publisher, "tell the user when done"},
      {"NewSetup", "RemoveStartUpShortcut", K::Switch, "0", Publisher,
       "delete the start-up shortcut after the update"},
      {"NewSetup", "RemoveCheckForNewUpdateShortcut", K::Switch, "0", Publisher,
       "delete the check-for-update shortcut after the update"},
      {"General", "AutoInform", K::Integer, "0", Publisher,
       "1: announce the version (inform window) instead of installing it"},
      {"AutoInform", "NameOfInformFile", K::Text, "", Publisher, "file name of the inform file"},
      {"AutoInform", "SizeOfInformFile", K::Int32, "0", Publisher, "its size in bytes"},
      {"AutoInform", "DownloadURL_INFORM", K::Text, "", Publisher,
       "web page the inform window's button opens"},
      {"AutoInform", "AutoInformW", K::Int32, "360", Publisher, "inform window width"},
      {"AutoInform", "AutoInformH", K::Int32, "360", Publisher, "inform window height"},
  };
  return keys;
}

// A linear scan that returns the first row whose section and key both match. For example,
// ("msgbox", "fontsize") in SettingsFileKeys() finds the FontSize row with default "8". The result
// points into keys, so it lives only as long as that vector; for the two tables here that is the
// program's life.
const TAgentKey* FindAgentKey(const std::vector<TAgentKey>& keys, const std::string& section,
                              const std::string& key) {
  // Both names must match: "Stamp" and "ProgramName" appear under two sections across the tables,
  // and only the section tells them apart.
  for (const TAgentKey& k : keys)
    if (SameText(k.section, section) && SameText(k.key, key)) return &k;
  // Also reached for an empty table, or for an empty section or key, since no row has either.
  return nullptr;
}

