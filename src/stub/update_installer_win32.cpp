// The installer that the agent copy's update cycle is handed at start.
#include "stub/update_installer_win32.h"

#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/workspace_win32.h"
#include "util/debug_log_win32.h"
#include "util/text.h"

bool InstallUpdate(const std::string& setupFile, const std::string& extraParameters,
                   bool foreground) {
  // Made anew for every update: an earlier one of this process has removed its own.
  const std::string workspace = WorkspaceDir();
  const bool tookOver = ExtractAndLaunch(workspace, setupFile, ProgramPackage().AgentFileName(),
                                         extraParameters, foreground);
  DeleteWorkspace();
  // Any program on the desktop can delete the hand-over atom (its name follows from our thread
  // id): only an engine that also ended with 0, what a setup passes on to its own caller as
  // success, installed the update.
  const bool installed = tookOver && ProcessExitCode() == 0;
  LogLine("  InstallUpdate: " + setupFile + " Installed=" + BoolText(installed));
  return installed;
}
