// The update cycle of the agent copy: questions, download, shutdown of the product,
// installation through the setup flow handed in by the run modes, finish notice and restarts.
#include "agent/update_cycle_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/update_cycle.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "package/signer_check_win32.h"
#include "paths/macros_win32.h"
#include "process/process_win32.h"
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

bool DownloadUpdate(const std::string& fileName) {
  AgentState().phase = apDownload;
  HostNotify(41, 1);
  std::string error;
  bool downloaded = DownloadFileAU(Info::DownloadURL_UPDATE(), fileName, dkUpdate, error);
  HostNotify(41, 2);
  return downloaded;
}

// The product's executable. A folder macro without a folder would turn the path into some
// other file (at the root of the current drive): no such path is stopped or started.
std::string ProductPath() {
  SetInstallFolders(Original::TargetDir(), Original::SharedDir(), Original::AuxiliaryDir());
  MacroExpansion e = ExpandMacrosChecked(Info::RunningProcess(), "\\", true, true);
  if (e.emptyFolders.empty()) return e.text;
  LogLine("  RunningProcess names a folder that is not set: " + e.emptyFolders.front());
  return "";
}

// The notice repeats while the product runs; closing or cancelling it gives up the update,
// since a product that is never closed would otherwise hold the agent in this loop for ever.
bool AskToCloseProduct(const std::string& running) {
  std::string notice = WithProgramName(Original::AutoUpdateText("s15"), ExtractFileName(running));
  while (IsProcessRunning(running)) {
    if (MsgBox(0, notice, Original::Attention(), Original::BtnText(), Charset(), OkCancelAttention,
               0) != AnswerOk) {
      LogLine("  The user gave up closing the program");
      return false;
    }
  }
  return true;
}

// False when the user gave up; state says whether the product ran and whether it ended.
bool ShutDownProduct(const std::string& running, TRunningState& state) {
  state = !running.empty() && IsProcessRunning(running) ? rsStillRunning : rsNotRunning;
  const std::string methodText = Info::ShutDownMethod();
  LogLine("Shut Down Process() - START  (" + running + ")  Method: " + methodText);
  const TShutDownMethod method = ShutDownMethodOf(methodText);
  bool goOn = true;
  if (!running.empty()) {
    if (method == TShutDownMethod::ShowMessageBox) goOn = AskToCloseProduct(running);
    if (method == TShutDownMethod::Close) CloseProcessWindow(running, true, 0);
    if (method == TShutDownMethod::Quit) QuitProcessWindow(running, true);
    if (method == TShutDownMethod::Terminate) KillProcess(running, true);
    if (goOn && method != TShutDownMethod::DontShutDown) WaitProcessEnd(running, 0);
  }
  LogLine("Shut Down Process() - END");
  state = StateAfterShutDown(state, !running.empty() && IsProcessRunning(running));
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
bool TellFinished(bool restart) {
  if (!Info::InformFinish() && !ManualCheck()) return true;
  std::string finish = Original::AutoUpdateText("s16");
  if (!restart) {
    AttentionBox(1, WithProgramName(finish, Info::ProgramName()), Original::Attention(),
                 Original::BtnText(), Charset(), 0);
    return true;
  }
  return ConfirmBox(1,
                    WithProgramName(finish + Original::AutoUpdateText("s17"), Info::ProgramName()),
                    Original::Confirm(), Original::BtnText(), Charset(), 0);
}

// The product runs elevated from here: its path goes as the program name and, quoted, as the
// first word of its command line, so that blanks in the path cannot start another program.
void RestartProduct(const std::string& running) {
  LogLine("  Restart: " + running);
  if (!RunProgram(running, QuotedCommandLine(running, ""), SW_SHOW))
    LogLine("  Restart failed: " + LastErrorText());
}

// A signed agent installs only updates signed with its own key; lock then keeps the file
// unchanged until it has been installed.
bool SignedByUs(const std::string& updatePath, UniqueFileHandle& lock) {
  std::string error;
  if (CheckSetupSigner(updatePath, lock, error)) return true;
  DeleteFileA(updatePath.c_str());
  LogLine("ERROR: " + error);
  ErrorBox(0, error, Original::Error(), Original::BtnText(), Charset());
  return false;
}

bool InstallDownloaded(const std::string& updatePath, UniqueFileHandle& lock) {
  if (!AskToInstall()) return false;
  const std::string running = ProductPath();
  TRunningState state = rsNotRunning;
  if (!ShutDownProduct(running, state)) return false;
  const bool restart = RestartWanted(Info::RestartProcess(), state);
  const bool installed = Install(updatePath);
  if (installed) Original::SetVersionOriginal(Info::VersionNew());
  lock.reset();
  DeleteFileA(updatePath.c_str());
  bool answer = installed ? TellFinished(restart) : true;
  // A product this cycle stopped comes back even when the installation failed.
  if (restart && answer) RestartProduct(running);
  return installed;
}

bool RunUpdateCycle() {
  if (Info::DownloadURL_UPDATE().empty() || Info::NameOfUpdateFile().empty()) return false;
  const std::string fileName = AgentOfferedFileName(Info::NameOfUpdateFile());
  if (fileName.empty()) {
    LogLine("  Update file name refused: " + Info::NameOfUpdateFile());
    return false;
  }
  if (!AskToDownload()) return false;
  const std::string updatePath = AgentFolder() + fileName;
  UniqueFileHandle lock;
  bool installed = DownloadUpdate(fileName) && SignedByUs(updatePath, lock) &&
                   InstallDownloaded(updatePath, lock);
  lock.reset();
  // Whatever ended the cycle, the update file is not kept.
  DeleteFileA(updatePath.c_str());
  return installed;
}

}  // namespace

void SetUpdateInstaller(UpdateInstaller newInstaller) { installer = newInstaller; }

bool PerformAutoUpdate() {
  LogLine("PerformAutoUpdate() - START");
  const bool result = RunUpdateCycle();
  LogLine("PerformAutoUpdate() - END    Result=" + BoolText(result));
  return result;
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
    if (!RunProgram(agent, line, SW_HIDE)) LogLine(".. WinExec failed: " + LastErrorText());
    WaitYield(0, 1000);
    LogLine(".. PostMessage(WM_DESTROY)");
    if (AgentWindow().window) PostMessageA(AgentWindow().window, WM_DESTROY, 0, 0);
  }
  LogLine(".. ReStartAutoUpdateExe() - End");
}
