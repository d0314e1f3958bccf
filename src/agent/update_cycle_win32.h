#pragma once
// The update cycle: download the offered update, stop the product, install the update through
// the setup flow, record the version, restart the product, and restart the agent itself.
#include <string>

#include "agent/cycle_end.h"

// True when the installation succeeded; end says how the cycle ended (see TCycleEnd).
bool PerformAutoUpdate(TCycleEnd& end);
bool PerformAutoUpdate();
// Starts the plain agent again to replace this copy (unless a stop countdown runs) and ends
// this copy.
void ReStartAutoUpdateExe();

// Installs a downloaded setup file: unpack it into a workspace, start its engine with the extra
// parameters, wait for it, remove the workspace; true when the engine signalled success. The
// setup flow lives above the agent, so the run modes hand it in at start.
using UpdateInstaller = bool (*)(const std::string& setupFile, const std::string& extraParameters,
                                 bool foreground);
void SetUpdateInstaller(UpdateInstaller installer);
