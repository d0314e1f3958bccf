#pragma once
// Process-wide state set once at start and read everywhere: the running file opened as a
// package, whether it is the agent, the status window's class name and the exit code.
#include <string>

class TGFileInfo;

// The running file as a package. Before OpenProgramPackage and after FreeProgramPackage this
// is an empty package, whose texts all take their built-in defaults.
const TGFileInfo& ProgramPackage();
void OpenProgramPackage(const std::string& path);
void FreeProgramPackage();

bool IsAgentProgram();
void SetIsAgentProgram(bool isAgent);
const std::string& StubClassName();
void SetStubClassName(const std::string& name);
int ProcessExitCode();
void SetProcessExitCode(int code);
