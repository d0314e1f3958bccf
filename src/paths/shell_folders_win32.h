#pragma once
// The profile folders of the user and of all users on this machine, and the run-time folders.
// WithBackslash: the result ends with exactly one backslash when true, with none when false.
// They never fail; a folder may not exist.
#include <string>

#include "paths/shell_folders.h"

std::string UserDir(bool withBackslash);
std::string UserAppDataDir(bool withBackslash);
std::string UserLocalAppDataDir(bool withBackslash);
std::string MyDocumentsDir(bool withBackslash);
std::string UserStartMenuDir(bool withBackslash);
std::string UserStartProgramMenuDir(bool withBackslash);
std::string UserDesktopDir(bool withBackslash);
std::string DocumentsAndSettingsDir(bool withBackslash);
std::string AllUsersDir(bool withBackslash);
std::string AllUsersAppDataDir(bool withBackslash);
std::string AllUsersDocumentsDir(bool withBackslash);
std::string AllUsersStartMenuDir(bool withBackslash);
std::string AllUsersStartProgramMenuDir(bool withBackslash);
std::string AllUsersDesktopDir(bool withBackslash);
std::string ShellFolderPath(ShellFolder folder, bool withBackslash);
// Slot 1..8. Empty text (no backslash either: an empty folder is no root) in this program.
std::string RunTimeDir(int slot, bool withBackslash);

// The shell's two answers, empty text when the library, the function or the call fails:
// SHGetSpecialFolderPathA of shell32.dll and SHGetFolderPathA of SHFolder.dll.
std::string SpecialFolderLookup(int csidl);
std::string FolderPathLookup(int csidl);
