// Decisions about folders in shared places.
#include "util/safe_folder.h"

std::string CreateFreshFolder(const std::function<std::string()>& nextName,
                              const std::function<FolderCreation(const std::string&)>& create,
                              int maxNames) {
  for (int i = 0; i < maxNames; ++i) {
    std::string name = nextName();
    switch (create(name)) {
      case FolderCreation::Created: return name;
      case FolderCreation::Exists: continue;
      case FolderCreation::Failed: return std::string();
    }
  }
  return std::string();
}

std::string ClaimFolder(const std::string& wanted,
                        const std::function<FolderCreation(const std::string&)>& create,
                        const std::function<bool(const std::string&)>& reclaim,
                        const std::function<std::string()>& nextFresh, int maxNames) {
  FolderCreation first = create(wanted);
  if (first == FolderCreation::Created) return wanted;
  if (first == FolderCreation::Exists && reclaim(wanted) &&
      create(wanted) == FolderCreation::Created)
    return wanted;
  return CreateFreshFolder(nextFresh, create, maxNames);
}

std::string FreshFolderName(const std::string& base, uint32_t random) {
  std::string name = base + "_";
  for (int shift = 28; shift >= 0; shift -= 4) name += "0123456789abcdef"[(random >> shift) & 15];
  return name;
}

bool IsSafeParent(const FolderFacts& facts) {
  if (facts.IsLink || !facts.OwnerTrusted || !facts.HasAccessList) return false;
  for (const AccessEntryFacts& entry : facts.Entries) {
    if (!entry.Allows || entry.InheritOnly || entry.Trusted) continue;
    if (entry.Mask & FolderChangeRights) return false;
  }
  return true;
}
