#pragma once
// Room for the workspace: the free-space test, the question to the user, and the fall-back
// folder on the fixed drive with the most free space.
#include <string>

class TGFileInfo;

// True once a fixed drive C, D or E other than the temporary directory's has more free space
// than any other; drives without access lists, and drives whose TEMP folder others may change,
// count as having none; the base folder found is kept for the life of the process.
bool FindAlternativeTempDrive();
// The fall-back workspace (base, "_", random number), created new on first use with access for
// this user, SYSTEM and Administrators only (a number already taken is never reused) inside a
// parent nobody else may change, and held open until it is removed; empty when no alternative
// base was found or no folder could be created.
std::string AlternativeWorkspaceDir();
void RemoveAlternativeWorkspace();
// True when folder is the alternative workspace made by this run and its path still names it.
bool IsOwnAlternativeWorkspace(const std::string& folder);

// True when the package needs less than the free space of the folder's drive and the folder
// exists.
bool TempSpaceOk(const std::string& folder, const TGFileInfo& package);
// Asks the user when the package wants the drive confirmed or the space is short; true to go on.
bool ConfirmTempSpace(const std::string& folder, const TGFileInfo& package);
// The question ConfirmTempSpace would ask; empty when it asks nothing.
std::string TempSpaceQuestion(const std::string& folder, const TGFileInfo& package,
                              double needed, double freeBytes);
