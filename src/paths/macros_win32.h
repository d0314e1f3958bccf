#pragma once
// The directory macros expanded against this machine: its folders, names, clock and locale,
// and the install folders set with SetInstallFolders.
#include <string>

#include "paths/date_macro.h"
#include "paths/install_folders.h"
#include "paths/macro_text.h"

std::string ExpandMacros(const std::string& text, const std::string& folderSuffix,
                         bool resolveRelative, bool folderMacros);
// The same, also naming the folder macros that found no folder: a caller about to stop or
// start the program at that path should not trust it when that list is not empty.
MacroExpansion ExpandMacrosChecked(const std::string& text, const std::string& folderSuffix,
                                   bool resolveRelative, bool folderMacros);

// The values behind single macros.
std::string OriginExe();  // "/OriginExe=", else the running file; read once
std::string OriginDir();  // its folder without a trailing backslash; read once
std::string System16Dir();
std::string FontDir();
std::string CurrentDomainName();
std::string StartMenuDir();
std::string ProgramFilesDir();
std::string CommonFilesDir();
DateLocale UserDateLocale();
std::string FullPathName(const std::string& path);  // the path unchanged when the system fails
std::string MacroValueText(MacroValue value);
