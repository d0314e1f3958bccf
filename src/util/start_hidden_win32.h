#pragma once
#include <string>

// Starts a command line as a new process with its window hidden, in folder when one is given
// (otherwise in this process's current folder); true when it started.
// With inheritHandles the new process inherits the handles marked inheritable.
bool StartHidden(const std::string& commandLine, const std::string& folder = "",
                 bool inheritHandles = false);
