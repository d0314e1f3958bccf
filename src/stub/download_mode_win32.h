#pragma once
// The setup flow of a stub built for download: its package carries no files, only where the
// setup file lies. The stub fetches that file (or takes it from beside itself), checks that it
// is paired with this stub, and extracts and launches it.
#include <windows.h>

#include <string>

// The download branch of the setup tick. Sets the process exit code when no engine runs.
void RunDownloadMode(HWND window);
// Writes the stub's agent copy as workspace\agentName with the stub's last-write time.
void WriteAgentCopy(const std::string& workspace, const std::string& agentName);
// Finds or downloads location/fileName and extracts and launches it from workspace.
void DownloadAndLaunch(const std::string& workspace, const std::string& location,
                       const std::string& fileName);
