#pragma once
// The text rules of the directory macros: which "<...>" names are replaced, in what order, by
// what, and how the result is tidied. Everything the rules need from the system comes in
// through MacroLookups, asked only for macros that occur in the text.
#include <functional>
#include <string>
#include <vector>

#include "paths/shell_folders.h"

// The values the system supplies. Folders come without a trailing backslash.
enum class MacroValue {
  LoggedUserName,
  UserName,
  CompanyName,
  ComputerName,
  CurrentDomainName,
  RunTimeDir1,  // RunTimeDir1 + n - 1 is run-time folder n, for n from 1 to 8
  RunTimeDir8 = RunTimeDir1 + 7,
  ApplicationFolder,
  CommonFolder,
  AuxiliaryFolder,
  WindowsDir,
  SystemDir,
  System16Dir,
  OriginDir,
  StartMenuDir,
  ProgramFilesDir,
  CommonFilesDir,
  FontDir,
  SrcDir,
  TempDir,
  ServiceDir,
  ShellFolder1,  // ShellFolder1 + f is the profile folder f (see MacroValueOf)
  ShellFolderLast = ShellFolder1 + static_cast<int>(ShellFolder::AllUsersDesktopDir),
};

// The value of a profile folder: the shell folders' own order, so that one rule finds them all.
constexpr MacroValue MacroValueOf(ShellFolder folder) {
  return static_cast<MacroValue>(static_cast<int>(MacroValue::ShellFolder1) +
                                 static_cast<int>(folder));
}

struct MacroLookups {
  std::function<std::string(MacroValue)> value;
  // The text of "<Date=x>" for x "#" or "0".."7" (see DateMacroText).
  std::function<std::string(char form)> date;
  // The system's full path of a path that holds "\.." or "..\" (against the current folder).
  std::function<std::string(const std::string& path)> fullPath;
  // True for the first byte of a double-byte character; none when not set.
  std::function<bool(char)> isLeadByte;
};

struct MacroExpansion {
  std::string text;
  // Folder macros that occurred but whose folder was empty, as written in the macro table
  // ("<InstallDir>"). Such a text names a folder this system does not know: "<InstallDir>a.exe"
  // becomes "\a.exe", a file at the root of the current drive, which a caller must not act on
  // as if it were the file meant.
  std::vector<std::string> emptyFolders;
};

MacroExpansion ExpandMacroText(const std::string& text, const std::string& folderSuffix,
                               bool resolveRelative, bool folderMacros,
                               const MacroLookups& lookups);

// The clean-up steps, also used on their own.
std::string CollapseBackslashes(const std::string& text, const std::function<bool(char)>& isLeadByte);
std::string ResolveRelativeParts(const std::string& text,
                                 const std::function<std::string(const std::string&)>& fullPath);
