#pragma once
// Test mode: for one day a registry setting points the agent at a test location and makes it
// probe every few seconds.
#include <string>

// Re-reads the settings when forced or when the last look is over 30 s old; true when test mode
// holds. Sets AgentState().testMode and testModeUrl.
bool CheckTestMode(bool force);

// Where the settings are read from: below HKEY_LOCAL_MACHINE (32-bit view) always, below
// HKEY_CURRENT_USER only without elevation.
extern const char* const TestModeKey;

// Reads both locations under the given key path (without its root) for today's date text.
bool EvaluateTestMode(const std::string& subKey, bool elevated, const std::string& todayText,
                      std::string& url);

// Whether the agent runs elevated. Tests replace the check (there is no elevation under Wine);
// null restores the real one.
using ElevationCheck = bool (*)();
// The real check for one process: true when its token says elevated, and also when the token
// cannot be queried.
bool ProcessCountsAsElevated(void* process);
void SetElevationCheck(ElevationCheck check);
bool IsElevated();
