#pragma once
// Whether the offer of the downloaded information file applies to the installed product now:
// the chain of tests on the agent's settings file and information file.
#include <string>
#include <vector>

// Runs the chain; true when every test passed (stage 6). Writes the stage to the console and
// the stage with its reason to the agent log.
bool GetOkToPerformAU(bool infoOk, int& stage, std::string& reason);
// The same offer may be made again: the re-ask span has passed since it was made last.
bool IsReAskDue();
// The installed version is one the offer applies to.
bool IsValidForVersion();
// The update file (the inform file in inform mode) on offer has about the announced size: a
// file in the location, or else the server's content length; in test mode only the test
// location is looked at.
bool CheckUpdateSize(const std::string& location, const std::string& updateFileName,
                     const std::string& informFileName);

// The agent's own files, which no offered file may replace: the plain agent, its "X_" copy,
// the running file, the settings file, the information file and the log.
std::vector<std::string> AgentReservedNames();
// OfferedFileName against AgentReservedNames: the name to use for an update or inform file
// from the information file, or empty when it must not be used.
std::string AgentOfferedFileName(const std::string& name);
