#pragma once
// The names of the agent family: the plain agent is the package's agent file name, its copy
// is "X_" followed by that name, in the same folder, and the copy's status window has the class
// ".AutoUpdate.X_" followed by the agent name without its last extension.
#include <string>
#include <vector>

std::string AgentCopyClassName(const std::string& agentFileName);
// The running file's name (no folder) against the agent name, trimmed and ignoring case.
bool IsPlainAgentName(const std::string& exeName, const std::string& agentFileName);
bool IsAgentCopyName(const std::string& exeName, const std::string& agentFileName);
// The files of the agent family that no offered file may replace, from the package's agent and
// information file names: the plain agent, its copy, the settings file, the information file
// and the copy's log.
std::vector<std::string> AgentFamilyNames(const std::string& agentFileName,
                                          const std::string& infoFileName);
// The copy's full path beside the plain agent at agentPath.
std::string AgentCopyPath(const std::string& agentPath);
