#pragma once
// ondrix-pack delta: writes a delta that rebuilds one setup file from another.
#include <string>
#include <vector>

#include "common/console.h"

const char* DeltaCommandHelp();
// args after the command name. Returns the exit status.
int RunDeltaCommand(const std::vector<std::string>& args, Console& console);
