#pragma once
// Which shortcuts an update may remove on the word of the agent's settings file: a ".lnk" file
// inside one of the shell's shortcut folders, and nothing else. The settings name the files by
// path, and a path of somebody else's choice must never make the elevated agent delete any
// other file or reach out to a network share.
#include <string>
#include <vector>

// True when path is a plain local path ("X:\..."), with no "." or ".." step, no empty step, no
// stream (":" after the drive), no characters a file name cannot hold, naming a ".lnk" file
// inside (at any depth) one of folders. Folders are full local paths below a drive root, with
// or without a trailing backslash; others (empty, a root) are passed over. Letter case is ignored (ASCII letters only:
// a name that differs otherwise does not match, and is refused).
bool IsRemovableShortcut(const std::string& path, const std::vector<std::string>& folders);
