#pragma once
// Whether the offer of the downloaded information file applies to the installed product now:
// the chain of tests on the agent's settings file and information file.
#include <string>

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

// The update or inform file name of the information file as it is asked for at the location:
// its plain file-name part, or empty when it is no usable file name (OfferedFileName).
std::string AgentOfferedFileName(const std::string& name);
