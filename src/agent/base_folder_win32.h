#pragma once
// The agent's base: the update setup it installed last, kept beside it so that the next update
// can come as a delta from it (or, at first, the copy the first setup left for the installer).
// One file under a fixed name, written by nobody but the agent and only into a folder it made
// new (owner-only, under a name nobody can work out) before that folder takes the fixed name.
#include <windows.h>

#include <string>

#include "util/safe_folder_win32.h"
#include "util/unique_any_win32.h"

// The folder's path in the agent's folder, with a trailing backslash.
std::string BaseFolderPath();

// Keeps the setup read through setup (a handle open for reading, at any position) as the
// base, in place of the folder before (moved aside and removed without entering links). False,
// with the reason, when it cannot: the base before then stays, and a file or link at the
// folder's name is left alone.
bool KeepBase(HANDLE setup, std::string& error);

// The base, open for reading while the folder is held; other writers are shut out.
class TBase {
public:
  // False when there is no base: no folder or file, a link at either, a file with a second
  // name.
  bool Open();
  HANDLE File() const { return file_.get(); }

private:
  HeldFolder folder_;
  UniqueFileHandle file_;
};
