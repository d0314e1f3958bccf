// Workspace naming.
#include "stub/workspace.h"

std::string WorkspaceName(const std::string& tempDir, uint32_t dosDateTime) {
  return tempDir + "SETUP_" + std::to_string(dosDateTime & 0xFFFFu);
}
