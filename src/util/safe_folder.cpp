// Decisions about folders in shared places.
#include "util/safe_folder.h"

std::string CreateFreshFolder(FunctionRef<std::string()> nextName,
                              FunctionRef<FolderCreation(const std::string&)> create,
                              int maxNames) {
  // nextName is asked once per attempt, so at most maxNames names are tried; with maxNames zero or
  // less the result is empty at once.
  for (int i = 0; i < maxNames; ++i) {
    std::string name = nextName();
    switch (create(name)) {
      case FolderCreation::Created: return name;
      // Exists draws the next name, while Failed ends the search at once, so a refused creation is
      // never retried under other names.
      case FolderCreation::Exists: continue;
      case FolderCreation::Failed: return std::string();
    }
  }
  return std::string();
}

std::string ClaimFolder(const std::string& wanted,
                        FunctionRef<FolderCreation(const std::string&)> create,
                        FunctionRef<bool(const std::string&)> reclaim,
                        FunctionRef<std::string()> nextFresh, int maxNames) {
  // A first Failed does not end the claim. It falls to a fresh name, as does an Exists that
  // reclaim cannot clear or that the second creation does not make new.
  FolderCreation first = create(wanted);
  if (first == FolderCreation::Created) return wanted;
  if (first == FolderCreation::Exists && reclaim(wanted) &&
      create(wanted) == FolderCreation::Created)
    return wanted;
  return CreateFreshFolder(nextFresh, create, maxNames);
}

std::string ReuseOrFreshFolder(const std::string& wanted,
                               FunctionRef<FolderCreation(const std::string&)> create,
                               FunctionRef<bool(const std::string&)> reuse,
                               FunctionRef<std::string()> nextFresh, bool& reused,
                               int maxNames) {
  FolderCreation first = create(wanted);
  // reuse is asked only for Exists, so reused stays false both when the folder was just created
  // and when a fresh name is taken.
  reused = first == FolderCreation::Exists && reuse(wanted);
  if (first == FolderCreation::Created || reused) return wanted;
  return CreateFreshFolder(nextFresh, create, maxNames);
}

std::string StableFolderName(const std::string& base, const std::string& key) {
  // FNV-1a: the name only has to differ between keys, not keep them secret.
  uint32_t hash = 2166136261u;
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  return FreshFolderName(base, hash);
}

std::string FreshFolderName(const std::string& base, uint32_t random) {
  std::string name = base + "_";
  // Nibbles are written from the top down and always as eight digits: base "tmp" with random
  // 0x0000002F gives "tmp_0000002f".
  for (int shift = 28; shift >= 0; shift -= 4) name += "0123456789abcdef"[(random >> shift) & 15];
  return name;
}

bool IsSafeParent(const FolderFacts& facts) {
  if (facts.IsLink || !facts.OwnerTrusted || !facts.HasAccessList) return false;
  for (const AccessEntryFacts& entry : facts.Entries) {
    // Denying entries, entries for what is created inside and entries of trusted parties let
    // nobody else change the folder. Any other entry holding any single change right makes it
    // unsafe, and an empty list passes.
    if (!entry.Allows || entry.InheritOnly || entry.Trusted) continue;
    if (entry.Mask & FolderChangeRights) return false;
  }
  return true;
}

bool IsSafeToContinue(const FolderFacts& facts, bool isFolder, uint32_t linkCount) {
  return !isFolder && linkCount == 1 && IsSafeParent(facts);
}
