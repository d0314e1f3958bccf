#pragma once
// Naming rules that decide the run mode: which class the status window registers (it is also
// the single-instance key) and whether the running file is the plain agent or its "X_" copy.
#include <string>

#include "agent/agent_names.h"

// ".AutoUpdate." plus the file name without its last extension for an agent, the full path
// for any other file.
std::string StubClassNameFor(bool isAgent, const std::string& exePath);
