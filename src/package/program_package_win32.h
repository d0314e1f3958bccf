#pragma once
// The running file opened as a package, kept from the start of the process to its end.
#include <string>

class TGFileInfo;

// Before OpenProgramPackage and after FreeProgramPackage this is an empty package, whose
// texts all take their built-in defaults.
const TGFileInfo& ProgramPackage();
void OpenProgramPackage(const std::string& path);
void FreeProgramPackage();
