#pragma once
// The one way to make and remove folders and files in places another user may write (the
// temporary folder, a drive root, the agent's folder). The program runs elevated, often as
// SYSTEM, so anything another user prepared there must never be run, extracted into, followed
// or deleted through:
// - folders are created new in one step with an access list of their own, inheriting nothing:
//   for SYSTEM and the Administrators only, owned by the Administrators and labelled High when
//   the program runs elevated (its user SID is also every unelevated program's of that user),
//   for this user, SYSTEM and the Administrators otherwise (util/folder_rights.h); what already
//   exists or is a link is refused;
// - files in them are created new, never opened over an existing file;
// - a held folder is open without delete sharing, so nobody can rename or remove it meanwhile,
//   and a path can be checked to still name it;
// - trees are removed by handle: each folder is listed and its entries are opened relative to
//   the handle, a link is removed and never entered, at every level including the top.
// The decisions themselves (names, which parent is safe) are in util/safe_folder.h.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "util/safe_folder.h"
#include "util/unique_any_win32.h"
#include "util/function_ref.h"

// Which file a handle is: the volume serial and the file index. Two handles with the same
// identity are the same file or folder, whatever the paths they were opened by.
struct FileIdentity {
  uint32_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};
// False when the system cannot tell.
bool IdentityOf(HANDLE handle, FileIdentity& identity);
// The Index of IdentityOf alone, in one query that asks nothing of the volume: where many files
// of one folder are told apart, the volume's serial is asked once (under Wine every such
// question is a round trip through a service process, many times the cost of the file's own
// calls). False when the system cannot tell.
bool FileIndexOf(HANDLE handle, uint64_t& index);
// True when path names, without following a link at its end, the file or folder of identity.
bool IsSameFileAt(const std::string& path, const FileIdentity& identity);

// Creates the folder in one step (its parent must exist) with the rights decided for the running
// token (CurrentFolderRights), inheriting nothing from the parent. Exists when anything of that
// name is there already; Failed when the security cannot be built (no folder is then created)
// or the system refuses (for one, an owner it does not let us set).
FolderCreation CreateOwnerOnlyFolder(const std::string& path);

// A folder kept open without delete sharing for as long as this object holds it: nobody can
// rename or remove it meanwhile. The hold takes no delete access itself, so programs can still
// run in the folder and list it.
class HeldFolder {
public:
  // Creates the folder new, with the rights of CreateOwnerOnlyFolder, and holds it through the
  // handle its creation opened: nothing can be put at its name between the two.
  FolderCreation Create(const std::string& path);
  // Holds an existing folder; false for a link, a file or a folder that cannot be opened.
  bool Hold(const std::string& path);
  // Holds an existing folder only when it is provably ours (a place that keeps work of an
  // earlier run): held first, so that what is checked cannot be renamed or swapped from then
  // on, then owned by a trusted party with nobody else allowed to change it
  // (IsSafeParentFolder), and still at its path. False, and nothing held, otherwise.
  bool HoldOwn(const std::string& path);
  bool IsHeld() const { return bool(handle_); }
  const std::string& Path() const { return path_; }
  HANDLE Handle() const { return handle_.get(); }
  // True while the held path still names the held folder.
  bool IsAt(const std::string& path) const;
  // Removes the held folder's contents through the held handle, lets go of it, and removes the
  // folder when its path still names it. True when the folder is gone.
  bool Remove(bool resetAttributes);
  void Release();

private:
  UniqueFileHandle handle_;
  std::string path_;
  FileIdentity identity_;
};

// Creates the file new (never over an existing file or link) with the given access and sharing;
// it takes the access list of its folder. Invalid handle on failure.
UniqueFileHandle CreateNewFile(const std::string& path, DWORD access, DWORD share);
// Opens what already exists at path (CreateFileA with OPEN_EXISTING and these flags).
UniqueFileHandle OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags);

// Removes what is at path without following a link anywhere: a link is removed, never entered;
// a folder is emptied through its handle and removed. Read-only files are made writable first
// when resetAttributes is set, otherwise they stay (and so does their folder). Progress, when
// given, is called after each subfolder and returns false to stop. True when something was
// there before and nothing is there after.
bool RemoveTree(const std::string& path, bool resetAttributes,
                FunctionRef<bool()> progress = {});

// True when a link (junction, symbolic link, mount point) stands at path.
bool IsLinkAt(const std::string& path);
// True when the folder at path is owned by a party the running token trusts
// (CurrentFolderRights: SYSTEM or the Administrators when elevated, this user as well when not).
bool IsOwnFolder(const std::string& path);
// True when the folder may hold folders of ours (IsSafeParent on its own facts). A drive root
// always may: nobody can rename or remove it.
bool IsSafeParentFolder(const std::string& path);
// True when the open file (opened by path without following a link) may be continued:
// IsSafeToContinue on its own facts. A file somebody else may have prepared or can still change
// is never appended to.
bool IsSafeToContinueFile(HANDLE file, const std::string& path);
// True when the volume of the drive root keeps access lists on its files (not FAT or exFAT).
bool KeepsAccessLists(const std::string& root);

// A random word from the system's random source (the clock mixed in when that fails).
uint32_t RandomWord();
