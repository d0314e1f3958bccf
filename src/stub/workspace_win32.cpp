// Workspace creation and removal.
#include "stub/workspace_win32.h"

#include "stub/run_modes_win32.h"
#include "stub/temp_space_win32.h"
#include "stub/workspace.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {
HeldFolder held;

// A leftover of an earlier run of ours goes; a link or somebody else's folder is left alone.
bool RemoveOwnLeftover(const std::string& folder) {
  return !IsLinkAt(folder) && IsOwnFolder(folder) && RemoveTree(folder, true);
}

// The relaunched CD copy runs from inside the workspace its first instance made.
bool TakeRelaunchFolder() {
  const std::string folder = ExeDir(false);
  return IsSpanCopy() && StartsWithText(ExtractFileName(ExeFile()), "Y_") &&
         SameText(WithBackslash(ExtractFileDir(folder), true), TempDir(true)) &&
         IsOwnFolder(folder) && held.Hold(folder);
}

std::string ClaimWorkspace() {
  if (TakeRelaunchFolder()) return held.Path();
  const std::string wanted = WorkspaceName(TempDir(true), FileDosDateTime(ExeFile()));
  std::string folder = ClaimFolder(
      wanted, [](const std::string& name) { return held.Create(name); }, RemoveOwnLeftover,
      [&] { return FreshFolderName(wanted, RandomWord()); });
  if (folder != wanted)
    ConsolePidLine(" Workspace " + wanted + " is taken; using " +
                   (folder.empty() ? std::string("none") : folder));
  return folder;
}
}  // namespace

std::string WorkspaceDir() {
  if (!held.IsHeld() && ClaimWorkspace().empty()) return "";
  return held.Path();
}

void DeleteWorkspace() {
  if (held.IsHeld()) held.Remove(false);
}

bool IsOwnWorkspace(const std::string& folder) {
  if (held.IsHeld() && SameText(folder, held.Path())) return held.IsAt(folder);
  return IsOwnAlternativeWorkspace(folder);
}
