// Workspace creation and removal.
#include "stub/workspace_win32.h"

#include "package/own_file_win32.h"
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

// The relaunched CD copy runs from inside the workspace its first instance made: it takes that
// folder when the span switches count (IsSpanCopy), which holds it.
bool TakeRelaunchFolder() { return IsSpanCopy() && held.IsHeld(); }
std::string ClaimWorkspace() {
  if (TakeRelaunchFolder()) return held.Path();
  const std::string wanted = WorkspaceName(TempDir(true), OwnFileDosDateTime());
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

bool HoldSpanCopyFolder() {
  const std::string folder = ExeDir(false);
  FileIdentity own;
  // Held first, so that what is checked next cannot be renamed or swapped; the own file is
  // pinned, so the file at the copy's name being it proves the copy runs from this folder.
  if (!held.Hold(folder)) return false;
  if (IsSafeParentFolder(folder) && IdentityOf(OwnFile(), own) &&
      IsSameFileAt(folder + "\\" + ExtractFileName(ExeFile()), own) && held.IsAt(folder))
    return true;
  held.Release();
  return false;
}

bool IsOwnWorkspace(const std::string& folder) {
  if (held.IsHeld() && SameText(folder, held.Path())) return held.IsAt(folder);
  return IsOwnAlternativeWorkspace(folder);
}
