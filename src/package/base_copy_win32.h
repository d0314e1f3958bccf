#pragma once
// The agent's base: the setup file it was installed or last updated from, kept whole beside
// it as X_Base\base.exe, so that the next update can come as a delta from those bytes. The
// agent keeps it after each update; a first setup built to do so writes it into the workspace
// beside the agent copy, and the engine installs it with the agent.
#include <windows.h>

#include <string>

constexpr const char* BaseFolderName = "X_Base";
constexpr const char* BaseFileName = "base.exe";

// Copies every byte that source (open for reading, at any position) holds into target; false
// when a read or write fails or source is empty.
bool CopyWholeFile(HANDLE source, HANDLE target);

// Writes setup, whole, as folder\X_Base\base.exe: the subfolder made when missing (never a
// link), the file created new. False, and a line on the console channel, when it cannot.
bool WriteBaseCopy(HANDLE setup, const std::string& folder);
