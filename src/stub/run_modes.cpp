// Naming rules of the run modes.
#include "stub/run_modes.h"

#include "util/text.h"

std::string StubClassNameFor(bool isAgent, const std::string& exePath) {
  if (!isAgent) return exePath;
  return ".AutoUpdate." + FileBaseName(ExtractFileName(exePath), false);
}

std::string AgentCopyClassName(const std::string& agentFileName) {
  return ".AutoUpdate.X_" + FileBaseName(ExtractFileName(agentFileName), false);
}

bool IsPlainAgentName(const std::string& exeName, const std::string& agentFileName) {
  return SameText(Trim(exeName), Trim(agentFileName));
}

bool IsAgentCopyName(const std::string& exeName, const std::string& agentFileName) {
  return SameText(Trim(exeName), Trim("X_" + agentFileName));
}
