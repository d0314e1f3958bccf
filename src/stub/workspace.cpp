// Workspace naming.
#include "stub/workspace.h"

std::string WorkspaceName(const std::string& tempDir, uint32_t dosDateTime) {
  return tempDir + "SETUP_" + std::to_string(dosDateTime & 0xFFFFu);
}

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

std::string AlternativeWorkspaceName(const std::string& base, const std::string& number) {
  return base + "_" + number;
}

std::string ProbeFolderName(const std::string& root, bool tempExists, int attempt,
                            const std::string& number) {
  if (attempt == 0 && !tempExists) return root + "TEMP";
  return root + "TEMP\\TEMP" + number;
}
