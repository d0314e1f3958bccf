#pragma once
// Creating a folder and opening it in one step, so that nothing can take its place between the
// creation and the open: whoever may delete in the parent could otherwise remove the new
// folder and put another (or a link) at its name before we hold it.
#include <windows.h>

#include <string>

#include "util/safe_folder.h"
#include "util/unique_any_win32.h"

// Creates the folder new (its parent must exist) with the given security and opens it with the
// given access and sharing, never following a link. Exists when anything of that name is
// there; Failed otherwise.
FolderCreation CreateAndOpenFolder(const std::string& path, SECURITY_ATTRIBUTES* security,
                                   DWORD access, DWORD share, UniqueFileHandle& folder);
