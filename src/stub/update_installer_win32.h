#pragma once
// The agent's installer: an update is set up by the same extract-and-launch flow as a setup.
#include <string>

// Unpacks the setup file into the workspace, starts its engine with the extra parameters,
// waits for it and removes the workspace; true when the engine took over.
bool InstallUpdate(const std::string& setupFile, const std::string& extraParameters,
                   bool foreground);
