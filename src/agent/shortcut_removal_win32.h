#pragma once
// The shortcuts an installed update may take away: those the agent's settings file names
// ([UnInstall] StartUpLink and CheckforNewUpdateLink), when the information file asks for it.
// Only the agent's update does this, from the files beside the agent, and only ".lnk" files in
// the shell's shortcut folders are ever deleted (agent/shortcut_rule.h).
#include <string>
#include <vector>

struct TShortcutRemoval {
  std::string startUp;           // removed when removeStartUp
  std::string checkForNewUpdate; // removed when removeCheckForNewUpdate
  bool removeStartUp = false;
  bool removeCheckForNewUpdate = false;
};

// Read before the installation: the setup it runs may rewrite both files.
TShortcutRemoval ReadShortcutRemoval();
// After an installation that succeeded.
void RemoveShortcuts(const TShortcutRemoval& removal);

// The user's and all users' Start menu, programs, Startup and desktop folders, as the shell
// names them (no fall-backs: a folder the shell does not know is left out).
std::vector<std::string> ShortcutFolders();
// Deletes the shortcut at path when the rule admits it: no link on the way below its shortcut
// folder, opened without following a link, a plain file, deleted through that handle. True
// when it was deleted.
bool RemoveShortcutFile(const std::string& path, const std::vector<std::string>& folders);
