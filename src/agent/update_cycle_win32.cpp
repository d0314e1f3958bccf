// The update cycle of the agent copy: questions, download, shutdown of the product,
// installation through the setup flow handed in by the run modes, finish notice and restarts.
#include "agent/update_cycle_win32.h"

#include <windows.h>

#include <vector>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/base_folder_win32.h"
#include "agent/delta_update_win32.h"
#include "agent/download_au_win32.h"
#include "agent/download_folder_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/offer_rules.h"
#include "agent/partial_folder_win32.h"
#include "agent/shortcut_removal_win32.h"
#include "agent/update_cycle.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "package/signer_check_win32.h"
#include "paths/macros_win32.h"
#include "process/process_win32.h"
#include "ui/inform.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/pump_win32.h"
#include "util/run_program_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

UpdateInstaller installer = nullptr;

constexpr uint32_t OkCancelAttention = 0x31;
constexpr int AnswerOk = 1;

uint8_t Charset() { return uint8_t(Original::CharSet()); }
bool ManualCheck() { return AgentState().manualMode == 1; }

// Read at each step: a host may change the override flags while the cycle waits.
TCycleSwitches CurrentSwitches() {
  TCycleSwitches s;
  s.confirmDownload = Info::RequestConfirmationBeforeDownload();
  s.confirmDownloadForce = Info::RequestConfirmationBeforeDownloadForce();
  s.confirmInstall = Info::RequestConfirmationBeforeInstall();
  s.confirmInstallForce = Info::RequestConfirmationBeforeInstallForce();
  return s;
}

// A forced notice only tells (OK alone, close greyed); otherwise the user may refuse.
bool AskOrTell(bool force, const std::string& text) {
  if (force) {
    AttentionBox(2, text, Original::Attention(), Original::BtnText(), Charset(), 0);
    return true;
  }
  return ConfirmBox(0, text, Original::Confirm(), Original::BtnText(), Charset(), 0);
}

bool AskToDownload() {
  TCycleSwitches s = CurrentSwitches();
  if (!s.confirmDownload || ManualCheck()) return true;
  bool goOn = AskOrTell(s.confirmDownloadForce,
                        DownloadText(s, &Original::AutoUpdateText, Info::ProgramName()));
  WaitYield(0, 500);
  return goOn;
}

bool AskToInstall() {
  TCycleSwitches s = CurrentSwitches();
  if (!s.confirmInstall || ManualCheck()) return true;
  bool goOn = AskOrTell(s.confirmInstallForce,
                        InstallText(s, &Original::AutoUpdateText, Info::ProgramName()));
  WaitYield(0, 100);
  return goOn;
}

// The product comes back with the signed-in user's normal rights, as it ran before the update,
// never with the elevated agent's: without the user's rights it stays stopped. Its path goes as the program
// name and, quoted, as the first word of its command line, so that blanks in the path cannot
// start another program.
void RestartProduct(const std::string& running) {
  LogLine("  Restart: " + running);
  switch (StartAsSignedInUser(running, QuotedCommandLine(running, ""), SW_SHOW)) {
    case TStartedAs::SignedInUser: break;
    case TStartedAs::OwnRights: LogLine("  Restarted with the agent's own rights"); break;
    case TStartedAs::NotStarted: LogLine("  Restart failed: " + LastErrorText()); break;
    case TStartedAs::Refused:
      LogLine("  No restart: no signed-in user's rights, ours are elevated");
      break;
  }
}

// The offer's values the cycle needs after the installation, taken before it: the setup it
// runs gets the information file too, and may rewrite or delete it.
struct TOffer {
  std::string fileName;  // the update's name at the location
  int32_t versionNew = 0;
  std::string programName;
  bool restartSwitch = false;
  bool informFinish = false;
};

TOffer ReadOffer(const std::string& fileName) {
  TOffer offer;
  offer.fileName = fileName;
  offer.versionNew = Info::VersionNew();
  offer.programName = Info::ProgramName();
  offer.restartSwitch = Info::RestartProcess();
  offer.informFinish = Info::InformFinish();
  return offer;
}

// Whatever way the cycle ends (a refusal, a rejected file, a failure), the update
// file and its folder are not kept and a product the cycle stopped is started again.
class TCycleCleanup {
public:
  TCycleCleanup() = default;
  TCycleCleanup(const TCycleCleanup&) = delete;
  TCycleCleanup& operator=(const TCycleCleanup&) = delete;
  ~TCycleCleanup() {
    DropUpdate();
    if (!restart.empty()) RestartProduct(restart);
  }
  void DropUpdate() {
    lock.reset();
    folder.Remove();
  }

  TDownloadFolder folder;
  UniqueFileHandle lock;  // keeps the checked update unchanged until it has been installed
  std::string restart;    // the product to start again, once the cycle has stopped it
};

// The update rebuilt from the base through a delta when one is offered for it; otherwise, or
// when any step of that fails, the full update, in the same cycle. A user who cancelled the
// delta's transfer cancelled the download.
TFetchResult FetchUpdate(const TOffer& offer, const TDownloadFolder& folder,
                         const std::string& updatePath) {
  std::string why, sizes;
  SetDownloadAborted(false);
  if (RebuildUpdateFromDelta(folder, updatePath, why, sizes)) {
    LogLine("  Update rebuilt from the base: " + sizes);
    return TFetchResult::Fetched;
  }
  if (DownloadAborted()) {
    LogLine("  Delta download cancelled");
    return TFetchResult::Failed;
  }
  LogLine("  No delta (" + why + "): downloading the full update");
  std::string error;
  TPartialOffer partial;
  partial.size = Info::SizeOfUpdateFile();
  return DownloadFileAU(Info::DownloadURL_UPDATE(), offer.fileName, dkUpdate, updatePath, error,
                        partial);
}

TFetchResult DownloadUpdate(const TOffer& offer, const TDownloadFolder& folder,
                            const std::string& updatePath) {
  AgentState().phase = apDownload;
  HostNotify(41, 1);
  TFetchResult fetched = FetchUpdate(offer, folder, updatePath);
  HostNotify(41, 2);
  return fetched;
}

// The product's executable. A folder macro without a folder would turn the path into some
// other file (at the root of the current drive), and a path outside the product's folders is
// not the product: no such path is stopped or started.
std::string ProductPath() {
  const std::vector<std::string> folders = {Original::TargetDir(), Original::SharedDir(),
                                            Original::AuxiliaryDir()};
  SetInstallFolders(folders[0], folders[1], folders[2]);
  MacroExpansion e = ExpandMacrosChecked(Info::RunningProcess(), "\\", true, true);
  if (!e.emptyFolders.empty()) {
    LogLine("  RunningProcess names a folder that is not set: " + e.emptyFolders.front());
    return "";
  }
  if (!e.text.empty() && !ProductProgramAllowed(e.text, folders)) {
    LogLine("  RunningProcess lies outside the product's folders, left alone: " +
            LinkForLog(e.text));
    return "";
  }
  return e.text;
}

// The notice repeats while the product runs; closing or cancelling it gives up the update,
// since a product that is never closed would otherwise hold the agent in this loop for ever.
bool AskToCloseProduct(const std::string& running) {
  std::string notice = WithProgramName(Original::AutoUpdateText("s15"), ExtractFileName(running));
  while (IsProgramRunningAt(running)) {
    if (MsgBox(0, notice, Original::Attention(), Original::BtnText(), Charset(), OkCancelAttention,
               0) != AnswerOk) {
      LogLine("  The user gave up closing the program");
      return false;
    }
  }
  return true;
}

// False when the user gave up; state says whether the product ran and whether it ended. The
// product is known by its full path only, windows or none.
bool ShutDownProduct(const std::string& running, TRunningState& state) {
  state = !running.empty() && IsProgramRunningAt(running) ? rsStillRunning : rsNotRunning;
  const std::string methodText = Info::ShutDownMethod();
  LogLine("Shut Down Process() - START  (" + running + ")  Method: " + methodText);
  const TShutDownMethod method = ShutDownMethodOf(methodText);
  bool goOn = true;
  if (!running.empty()) {
    if (method == TShutDownMethod::ShowMessageBox) goOn = AskToCloseProduct(running);
    if (method == TShutDownMethod::Close) CloseProcessWindow(running, true, 0);
    if (method == TShutDownMethod::Quit) QuitProcessWindow(running, true);
    if (method == TShutDownMethod::Terminate) KillProcess(running, true);
    if (goOn && method != TShutDownMethod::DontShutDown) WaitProgramEndAt(running, 0);
  }
  LogLine("Shut Down Process() - END");
  state = StateAfterShutDown(state, !running.empty() && IsProgramRunningAt(running));
  return goOn;
}

bool Install(const std::string& updatePath) {
  AgentState().phase = apInstall;
  HostNotify(42, 1);
  bool installed = false;
  if (installer)
    installed =
        installer(updatePath, OriginalInfoFileParameter(InfoFilePath()), !Info::BackgroundUpdate());
  else
    LogLine("  No installer is set");
  HostNotify(42, 2);
  return installed;
}

// The finish notice; with a restart to come it asks whether to restart. True: go on.
bool TellFinished(const TOffer& offer, bool restart) {
  if (!offer.informFinish && !ManualCheck()) return true;
  std::string finish = Original::AutoUpdateText("s16");
  if (!restart) {
    AttentionBox(1, WithProgramName(finish, offer.programName), Original::Attention(),
                 Original::BtnText(), Charset(), 0);
    return true;
  }
  return ConfirmBox(1, WithProgramName(finish + Original::AutoUpdateText("s17"), offer.programName),
                    Original::Confirm(), Original::BtnText(), Charset(), 0);
}

// A signed agent installs only updates signed with its own key; lock then keeps the file
// unchanged until it has been installed.
bool SignedByUs(const std::string& updatePath, UniqueFileHandle& lock) {
  std::string error;
  if (CheckSetupSigner(updatePath, lock, error)) return true;
  LogLine("ERROR: " + error);
  ErrorBox(0, error, Original::Error(), Original::BtnText(), Charset());
  return false;
}

// The installed setup becomes the base the next update's delta starts from. Read through the
// handle that kept it unchanged since its checks, when there is one.
void KeepInstalledSetup(const std::string& updatePath, const UniqueFileHandle& lock) {
  UniqueFileHandle own;
  if (!lock)
    own.reset(CreateFileA(updatePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string error;
  if (KeepBase(lock ? lock.get() : own.get(), error))
    LogLine("  Kept the installed setup as the base for a delta");
  else
    LogLine("  No base kept: " + error);
}

TCycleEnd InstallDownloaded(const TOffer& offer, const std::string& updatePath,
                            TCycleCleanup& cleanup, bool& installed) {
  if (!AskToInstall()) return TCycleEnd::Refused;
  const std::string running = ProductPath();
  TRunningState state = rsNotRunning;
  if (!ShutDownProduct(running, state)) return TCycleEnd::Refused;
  const bool restart = RestartWanted(offer.restartSwitch, state);
  if (restart) cleanup.restart = running;
  const TShortcutRemoval shortcuts = ReadShortcutRemoval();
  installed = Install(updatePath);
  if (installed) {
    // What was kept of cut downloads served this update or an older one.
    DropPartials();
    Original::SetVersionOriginal(offer.versionNew);
    KeepInstalledSetup(updatePath, cleanup.lock);
    RemoveShortcuts(shortcuts);
  }
  cleanup.DropUpdate();
  // A product this cycle stopped comes back even when the installation failed, unless the
  // user said not to.
  if (installed && !TellFinished(offer, restart)) cleanup.restart.clear();
  return TCycleEnd::Ended;
}

TCycleEnd RunUpdateCycle(bool& installed) {
  if (Info::DownloadURL_UPDATE().empty() || Info::NameOfUpdateFile().empty())
    return TCycleEnd::Ended;
  const std::string fileName = AgentOfferedFileName(Info::NameOfUpdateFile());
  if (fileName.empty()) {
    LogLine("  Update file name refused: " + Info::NameOfUpdateFile());
    return TCycleEnd::Ended;
  }
  const TOffer offer = ReadOffer(fileName);
  if (!AskToDownload()) return TCycleEnd::Refused;
  TCycleCleanup cleanup;
  std::string error;
  if (!cleanup.folder.Create(error)) {
    LogLine("ERROR: " + error);
    return TCycleEnd::Retry;
  }
  const std::string updatePath = cleanup.folder.FileFor(dkUpdate);
  switch (DownloadUpdate(offer, cleanup.folder, updatePath)) {
    case TFetchResult::Failed: return TCycleEnd::Retry;
    case TFetchResult::Rejected: return TCycleEnd::Ended;
    case TFetchResult::Fetched: break;
  }
  if (!SignedByUs(updatePath, cleanup.lock)) return TCycleEnd::Ended;
  return InstallDownloaded(offer, updatePath, cleanup, installed);
}

}  // namespace

void SetUpdateInstaller(UpdateInstaller newInstaller) { installer = newInstaller; }

bool PerformAutoUpdate(TCycleEnd& end) {
  LogLine("PerformAutoUpdate() - START");
  bool installed = false;
  end = RunUpdateCycle(installed);
  LogLine("PerformAutoUpdate() - END    Result=" + BoolText(installed));
  return installed;
}

bool PerformAutoUpdate() {
  TCycleEnd end = TCycleEnd::Ended;
  return PerformAutoUpdate(end);
}

void ReStartAutoUpdateExe() {
  LogLine(".. ReStartAutoUpdateExe() - Start");
  // A running stop countdown ends this copy by itself; no new agent is wanted then.
  if (AgentState().stopCountdown <= 0) {
    // The agent runs elevated: its path goes as the program name and quoted (see RestartProduct).
    const std::string agent = AgentFolder() + ProgramPackage().AgentFileName();
    const std::string line =
        QuotedCommandLine(agent, AgentRestartArguments(TransientListText(AgentState().overrides)));
    LogLine(".. WinExec - " + line);
    // This copy ends only when the new agent is on its way: without it no agent would run.
    if (!RunProgram(agent, line, SW_HIDE)) {
      LogLine(".. WinExec failed, this copy keeps running: " + LastErrorText());
    } else {
      WaitYield(0, 1000);
      LogLine(".. PostMessage(WM_DESTROY)");
      if (AgentWindow().window) PostMessageA(AgentWindow().window, WM_DESTROY, 0, 0);
    }
  }
  LogLine(".. ReStartAutoUpdateExe() - End");
}
