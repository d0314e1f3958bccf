#pragma once
// Folders on a shared drive that only this user, SYSTEM and the Administrators may open: the
// stub runs elevated, and a folder that inherited the drive root's rights would let any user
// change the files between their extraction and their launch.
#include <string>

#include "stub/workspace.h"

// Creates the folder in one step (its parent must exist) with an access list that grants full
// access to the current user, SYSTEM and Administrators and inherits nothing from the parent.
// Exists when anything of that name is there already; Failed when the access list cannot be
// built (no folder is then created) or the system refuses.
FolderCreation CreateOwnerOnlyFolder(const std::string& path);
