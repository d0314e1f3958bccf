// Naming rules of the agent family.
#include "agent/agent_names.h"

#include "util/text.h"

std::string AgentCopyClassName(const std::string& agentFileName) {
  return ".AutoUpdate.X_" + FileBaseName(ExtractFileName(agentFileName), false);
}

bool IsPlainAgentName(const std::string& exeName, const std::string& agentFileName) {
  return SameText(Trim(exeName), Trim(agentFileName));
}

bool IsAgentCopyName(const std::string& exeName, const std::string& agentFileName) {
  return SameText(Trim(exeName), Trim("X_" + agentFileName));
}

std::string AgentCopyPath(const std::string& agentPath) {
  size_t slash = agentPath.find_last_of("\\/:");
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return agentPath.substr(0, nameStart) + "X_" + agentPath.substr(nameStart);
}
