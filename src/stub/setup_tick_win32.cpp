// The setup stub's one piece of work, run from the first tick of its status window.
#include "stub/setup_tick_win32.h"

#include "package/package_reader.h"
#include "util/command_line_win32.h"
#include "stub/download_mode_win32.h"
#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/run_modes_win32.h"
#include "stub/status_window_win32.h"
#include "stub/workspace_win32.h"
#include "util/debug_log_win32.h"
#include "util/system_win32.h"

namespace {

void RunSetupFlow(HWND window) {
  const TGFileInfo& package = ProgramPackage();
  std::string agentName = package.CreateAgent() ? package.AgentFileName() : "";
  if (package.DownloadMode()) {
    RunDownloadMode(window);
  } else {
    // A relaunched CD copy reads its package from the first volume named on its command line;
    // any other start reads its own file, whatever its switches say.
    std::string packageFile = IsSpanCopy() ? SwitchValue("/SpanDiskFName1=", ExeFile()) : ExeFile();
    bool hidden = HasSwitch("/hide") || package.Hidden();
    ExtractAndLaunch(WorkspaceDir(), packageFile, agentName, CommandTail(), !hidden);
  }
}

}  // namespace

void FinishSetupFlow(HWND window, SetupFlow flow) {
  flow(window);
  DeleteWorkspace();
  PostQuitMessage(0);
}

void SetupTimerTick(HWND window) {
  KillTimer(window, StatusTimerId);  // the flow pumps messages: a second tick must not rerun it
  FinishSetupFlow(window, RunSetupFlow);
}
