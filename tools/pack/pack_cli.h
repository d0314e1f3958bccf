#pragma once
// The ondrix-pack command line: subcommands build, list, verify, extract, settings, info,
// inform, explain, delta and help.
#include <string>
#include <vector>

#include "common/console.h"

// args without the program name. Returns the exit status.
int RunPackTool(const std::vector<std::string>& args, Console& console);
