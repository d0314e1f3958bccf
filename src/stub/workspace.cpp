// Workspace naming.
#include "stub/workspace.h"

// Only the low word, the time of day, names the folder: 0x5A2B6C3D gives "SETUP_27709".
std::string WorkspaceName(const std::string& tempDir, uint32_t dosDateTime) {
  return tempDir + "SETUP_" + std::to_string(dosDateTime & 0xFFFFu);
}

std::string AlternativeWorkspaceName(const std::string& base, const std::string& number) {
  return base + "_" + number;
}

std::string ProbeFolderName(const std::string& root, bool tempExists, int attempt,
                            const std::string& number) {
  // Only the first attempt may take TEMP itself; every later one goes a level deeper under a
  // number.
  if (attempt == 0 && !tempExists) return root + "TEMP";
  return root + "TEMP\\TEMP" + number;
}
