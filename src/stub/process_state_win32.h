#pragma once
// Process-wide state set once at start and read everywhere: whether the running file is the
// agent, the status window's class name and the exit code.
#include <string>

#include "package/program_package_win32.h"

bool IsAgentProgram();
void SetIsAgentProgram(bool isAgent);
const std::string& StubClassName();
void SetStubClassName(const std::string& name);
int ProcessExitCode();
void SetProcessExitCode(int code);
