// Workspace creation and removal.
#include "stub/workspace_win32.h"

#include <windows.h>

#include "package/own_file_win32.h"
#include "stub/run_modes_win32.h"
#include "stub/temp_space_win32.h"
#include "stub/workspace.h"
#include "util/debug_log_win32.h"
#include "util/command_line_win32.h"
#include "util/files_win32.h"
#include "util/native_files_win32.h"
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

namespace {
// The folder handle the first instance handed over: a folder opened to be listed and its rights
// read, as a held folder is. The only folder handle a new process has of its own, its current
// folder (which whoever starts it chooses), may only be traversed.
bool IsHandedFolder(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  ACCESS_MASK access = 0;
  constexpr ACCESS_MASK needed = FILE_LIST_DIRECTORY | READ_CONTROL;
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GrantedAccessOf(handle, access) &&
         (access & needed) == needed && IdentityOf(handle, identity);
}
}  // namespace

bool HoldSpanCopyFolder() {
  const std::string folder = ExeDir(false);
  // Looked at before this process opens the folder itself, so that the value cannot name a
  // handle of its own.
  const int64_t value = SwitchInt("/SpanHold=", 0);
  HANDLE handed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
  FileIdentity handedFolder, own;
  if (value <= 0 || value > 0x7fffffff || !IsHandedFolder(handed, handedFolder)) return false;
  // Held first, so that what is checked next cannot be renamed or swapped; the own file is
  // pinned, so the file at the copy's name being it proves the copy runs from this folder.
  if (held.Hold(folder) && held.Handle() != handed && IsSameFileAt(folder, handedFolder) &&
      IdentityOf(OwnFile(), own) &&
      IsSameFileAt(folder + "\\" + ExtractFileName(ExeFile()), own) && held.IsAt(folder)) {
    CloseHandle(handed);  // our own hold keeps the folder; the workspace is removed at the end
    return true;
  }
  held.Release();
  return false;
}

void* WorkspaceHandle() { return held.Handle(); }

bool IsOwnWorkspace(const std::string& folder) {
  if (held.IsHeld() && SameText(folder, held.Path())) return held.IsAt(folder);
  return IsOwnAlternativeWorkspace(folder);
}
