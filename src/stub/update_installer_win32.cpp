// The installer that the agent copy's update cycle is handed at start.
#include "stub/update_installer_win32.h"

#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "stub/launch_win32.h"
#include "stub/workspace_win32.h"
#include "util/debug_log_win32.h"
#include "util/text.h"

bool InstallUpdate(const std::string& setupFile, const std::string& extraParameters,
                   bool foreground) {
  // Made anew for every update: an earlier one of this process has removed its own.
  const std::string workspace = WorkspaceDir();
  const bool installed = ExtractAndLaunch(workspace, setupFile, ProgramPackage().AgentFileName(),
                                          extraParameters, foreground);
  DeleteWorkspace();
  LogLine("  InstallUpdate: " + setupFile + " Installed=" + BoolText(installed));
  return installed;
}
