// Naming rules of the agent family.
#include "agent/agent_names.h"

#include "package/package_reader.h"
#include "util/text.h"

// Only the file name counts: for C:\Apps\Agent.exe the class is ".AutoUpdate.X_Agent".
std::string AgentCopyClassName(const std::string& agentFileName) {
  return ".AutoUpdate.X_" + FileBaseName(ExtractFileName(agentFileName), false);
}

bool IsPlainAgentName(const std::string& exeName, const std::string& agentFileName) {
  return SameText(Trim(exeName), Trim(agentFileName));
}

bool IsAgentCopyName(const std::string& exeName, const std::string& agentFileName) {
  // The prefix is added before comparing, so "x_agent.exe" matches the agent name "Agent.exe".
  return SameText(Trim(exeName), Trim("X_" + agentFileName));
}

std::string AgentCopyPath(const std::string& agentPath) {
  // Backslash, slash and colon all end the folder part: "C:Agent.exe" gives "C:X_Agent.exe", and a
  // bare name just gets "X_" in front.
  size_t slash = agentPath.find_last_of("\\/:");
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return agentPath.substr(0, nameStart) + "X_" + agentPath.substr(nameStart);
}

std::vector<std::string> AgentFamilyNames(const std::string& agentFileName,
                                          const std::string& infoFileName) {
  std::string agent = ExtractFileName(agentFileName);
  // For "Agent.exe" the copy's log is "X_Agent.log"; the information file's folder, if any, is
  // dropped.
  return {agent, "X_" + agent, OriginalFileNameOf(infoFileName), ExtractFileName(infoFileName),
          "X_" + FileBaseName(agent, false) + ".log"};
}
