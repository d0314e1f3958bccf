#pragma once
// Extract-and-launch: unpacks a setup package into the workspace, starts the setup engine in it,
// waits for the engine and takes over its exit code.
#include <windows.h>

#include <string>

#include "util/run_program_win32.h"  // RunProgram, also used here
#include "util/unique_any_win32.h"

// Process exit codes of a run that starts no engine.
constexpr int ExitUserDeclined = 1602;  // low-space question answered No, disk prompt cancelled
constexpr int ExitSetupFailed = 1603;   // package missing, corrupt, or nothing could be launched

// True when the engine took over (removed the hand-over atom). Sets the process exit code: the
// engine's, or one of the codes above when no engine ran.
bool ExtractAndLaunch(const std::string& workspace, const std::string& packageFile,
                      const std::string& agentName, const std::string& extraParameters,
                      bool foreground);

// Returns once the process has ended, dispatching messages meanwhile.
void WaitProcess(HANDLE process);
// The per-user setting that asks for every further disk even when its file is present.
bool ForcePromptSet();
