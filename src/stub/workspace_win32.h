#pragma once
// The workspace folder of this run under the temporary directory.
#include <string>

// The workspace path (no trailing backslash), made on first use as a new owner-only folder and
// held open until DeleteWorkspace. The usual name is taken only when it is free or holds a
// leftover of our own that can be removed completely; otherwise (a link, somebody else's
// folder, a folder that cannot be emptied) a fresh unpredictable name is taken. The relaunched
// CD copy takes the folder it was copied into. Empty when no folder could be made.
std::string WorkspaceDir();
// Removes the workspace with its contents through the held handle and forgets it: the next
// WorkspaceDir makes a new one.
void DeleteWorkspace();
// True when folder is the workspace or the alternative workspace of this run and its path
// still names the folder that was made.
bool IsOwnWorkspace(const std::string& folder);
// The handle that holds the workspace (made by WorkspaceDir); invalid before.
void* WorkspaceHandle();
// Takes the running file's folder as the workspace when it is the folder this setup's first
// instance made: handed over by that instance as an inherited handle ("/SpanHold=") that holds
// this very folder, and holding the very file that runs. False (nothing held) otherwise. For the
// relaunched CD copy only.
bool HoldSpanCopyFolder();
