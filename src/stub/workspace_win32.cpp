// Workspace creation and removal.
#include "stub/workspace_win32.h"

#include "stub/workspace.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {
std::string workspace;
}

std::string WorkspaceDir() {
  if (!workspace.empty()) return workspace;
  workspace = WorkspaceName(TempDir(true), FileDosDateTime(ExeFile()));
  if (DirectoryExists(workspace)) DeleteTree(workspace, true);
  ForceDirectories(workspace);
  return workspace;
}

void DeleteWorkspace() {
  if (!workspace.empty()) DeleteTree(workspace, false);
}
