#pragma once
// Folders and files in places another user may write (the temporary folder, a drive root, the
// agent's folder): the decisions, apart from the system calls that gather their facts
// (util/safe_folder_win32.h). Every such folder is made new for this run; a name somebody else
// may have prepared is never cleared and reused unless it is provably our own.
#include <cstdint>
#include <string>
#include <vector>

#include "util/function_ref.h"

// What creating one folder in one step gave.
enum class FolderCreation { Created, Exists, Failed };

// Creates the first name from nextName that does not exist yet and returns it. A name that
// exists already may have been prepared by another user of the drive, so it is never cleared
// or reused: another name is drawn. Empty when a creation fails for another reason or after
// maxNames names.
std::string CreateFreshFolder(FunctionRef<std::string()> nextName,
                              FunctionRef<FolderCreation(const std::string&)> create,
                              int maxNames = 50);

// Takes the wanted name when it can be created new, or when what stands there is our own and
// reclaim(name) removes it completely (it is then created again). Otherwise the first fresh name
// from nextFresh that can be created (CreateFreshFolder). Empty when none can be.
std::string ClaimFolder(const std::string& wanted,
                        FunctionRef<FolderCreation(const std::string&)> create,
                        FunctionRef<bool(const std::string&)> reclaim,
                        FunctionRef<std::string()> nextFresh, int maxNames = 50);

// Takes the wanted name when it can be created new, or when what stands there is our own and
// reuse(name) takes it as it is, contents included (a place that keeps work of an earlier run,
// such as a transfer that ended short). Otherwise the first fresh name from nextFresh that can
// be created (CreateFreshFolder); `reused` tells which. Empty when none can be.
std::string ReuseOrFreshFolder(const std::string& wanted,
                               FunctionRef<FolderCreation(const std::string&)> create,
                               FunctionRef<bool(const std::string&)> reuse,
                               FunctionRef<std::string()> nextFresh, bool& reused,
                               int maxNames = 50);

// A name that a later run works out again, but that differs for every key: base, "_" and eight
// hex digits of a hash of the key. Anyone can work it out as well, so what is found there must
// pass the checks of a folder of ours before it is used.
std::string StableFolderName(const std::string& base, const std::string& key);

// A name nobody can work out in advance: base, "_" and the random word as eight hex digits.
std::string FreshFolderName(const std::string& base, uint32_t random);

// Access rights that let a holder change what a folder holds, rename or remove it, or change
// who may: adding files or folders, deleting children or itself, rewriting its access list or
// owner, and the generic write and all rights that imply them.
constexpr uint32_t FolderChangeRights = 0x00000002u | 0x00000004u | 0x00000040u | 0x00010000u |
                                        0x00040000u | 0x00080000u | 0x10000000u | 0x40000000u;

// One entry of a folder's access list, reduced to what decides who may change the folder.
struct AccessEntryFacts {
  bool Allows = false;       // an allowing entry (denying ones grant nothing)
  bool InheritOnly = false;  // applies to what is created inside, not to the folder itself
  uint32_t Mask = 0;
  bool Trusted = false;      // a party the running token trusts (util/folder_rights.h)
};

struct FolderFacts {
  bool IsLink = false;        // a junction or symbolic link: it leads somewhere else
  bool OwnerTrusted = false;  // owned by a party the running token trusts
  bool HasAccessList = false; // false: no list at all, which grants everyone everything
  std::vector<AccessEntryFacts> Entries;
};

// True when a folder may hold our folders: not a link, owned by a trusted party, and nobody
// else may add to it, rename or remove it, or change its rights.
bool IsSafeParent(const FolderFacts& facts);

// True when a file found in a folder of ours may be continued: a plain file (no link, no
// folder), with no other name (a hard link would carry the writes elsewhere), and, as for a
// parent folder, owned by a trusted party and writable by nobody else.
bool IsSafeToContinue(const FolderFacts& facts, bool isFolder, uint32_t linkCount);
