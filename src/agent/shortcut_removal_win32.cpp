// Removing the shortcuts an update left behind.
#include "agent/shortcut_removal_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "agent/shortcut_rule.h"
#include "paths/shell_folders_win32.h"
#include "ui/inform.h"
#include "util/debug_log_win32.h"
#include "util/native_files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// True when a step of path below the shortcut folder that holds it is a link: a junction the
// user made in their own folder could lead the deletion anywhere.
bool LinkOnTheWay(const std::string& path, const std::vector<std::string>& folders) {
  // Each folder that starts the path is checked step by step. Only the folder steps between the
  // prefix and the file are looked at, because no backslash follows the file name. The file itself
  // is checked later through its own handle in RemoveShortcutFile.
  for (const std::string& folder : folders) {
    const std::string prefix = WithBackslash(folder, true);
    // An empty folder is skipped, and so is a folder that does not start the path.
    if (folder.empty() || !StartsWithText(path, prefix)) continue;
    for (size_t at = path.find('\\', prefix.size()); at != std::string::npos;
         at = path.find('\\', at + 1)) {
      DWORD attributes = GetFileAttributesA(path.substr(0, at).c_str());
      // A step whose attributes cannot be read counts as a link, so doubt keeps the file rather
      // than deleting it.
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    }
  }
  return false;
}

// An empty link means the settings name no shortcut. Only a deletion is logged here, because
// RemoveShortcutFile logs what it keeps.
void RemoveIfAsked(bool asked, const std::string& link, const std::vector<std::string>& folders) {
  if (asked && !link.empty() && RemoveShortcutFile(link, folders))
    LogLine("  Removed: " + LinkForLog(link));
}

}  // namespace

TShortcutRemoval ReadShortcutRemoval() {
  // The braces follow the field order of TShortcutRemoval: the two paths first, then the two
  // flags.
  return {Original::StartUpLink(), Original::CheckforNewUpdateLink(),
          Info::RemoveStartUpShortcut(), Info::RemoveCheckForNewUpdateShortcut()};
}

void RemoveShortcuts(const TShortcutRemoval& removal) {
  // When nothing is asked for, the shell folders are not even looked up.
  if (!removal.removeStartUp && !removal.removeCheckForNewUpdate) return;
  // The folders are looked up once and shared by both removals, so both removals use the same
  // folder list.
  const std::vector<std::string> folders = ShortcutFolders();
  RemoveIfAsked(removal.removeStartUp, removal.startUp, folders);
  RemoveIfAsked(removal.removeCheckForNewUpdate, removal.checkForNewUpdate, folders);
}

std::vector<std::string> ShortcutFolders() {
  // CSIDL_STARTMENU, _PROGRAMS, _STARTUP, _DESKTOPDIRECTORY and their all-users forms.
  std::vector<std::string> folders;
  for (int csidl : {11, 2, 7, 16, 22, 23, 24, 25}) {
    std::string folder = SpecialFolderLookup(csidl);
    if (!folder.empty()) folders.push_back(WithBackslash(folder, false));
  }
  return folders;
}

bool RemoveShortcutFile(const std::string& path, const std::vector<std::string>& folders) {
  // Both checks come before any open. When either refuses, no handle is opened and the path falls
  // through to "Kept".
  const bool admitted = IsRemovableShortcut(path, folders) && !LinkOnTheWay(path, folders);
  // DELETE access lets the file be deleted through this very handle, so the file that was checked
  // is the file that is deleted. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its
  // target.
  UniqueFileHandle file(admitted ? CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                   FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING,
                                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                                 : INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  // The attributes come from the open handle, not from the path. A directory or a reparse point
  // found there is kept.
  if (admitted && file && GetFileInformationByHandle(file.get(), &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return MarkDeleted(file.get()) >= 0;
  LogLine("  Kept: " + LinkForLog(path));
  return false;
}
