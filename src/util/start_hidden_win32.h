#pragma once
#include <string>

// Starts a command line as a new process with its window hidden; true when it started.
bool StartHidden(const std::string& commandLine);
