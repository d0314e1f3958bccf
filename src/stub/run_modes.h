#pragma once
// Naming rules that decide the run mode: which class the status window registers (it is also
// the single-instance key) and whether the running file is the plain agent or its "X_" copy.
#include <string>

// ".AutoUpdate." plus the file name without its last extension for an agent, the full path
// for any other file.
std::string StubClassNameFor(bool isAgent, const std::string& exePath);
// The window class of the agent copy that belongs to an agent file name.
std::string AgentCopyClassName(const std::string& agentFileName);
// The running file's name (no folder) against the agent name, trimmed and ignoring case.
bool IsPlainAgentName(const std::string& exeName, const std::string& agentFileName);
bool IsAgentCopyName(const std::string& exeName, const std::string& agentFileName);
