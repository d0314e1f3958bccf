#pragma once
// Names of the update and inform files come from the downloaded information file and become
// files in the agent's own folder: only a plain, harmless file name is used.
#include <string>
#include <vector>

// The file-name part of `name` (after the last "\", "/" or ":"), or empty when it must not be
// used: empty, "." or "..", ending in a dot or blank (Windows drops those, which would make
// "agent.exe." the agent itself), holding a wildcard, a control character or one of "<>|\"",
// naming a device, equal (ignoring case) to a reserved name, or a name whose download
// leftovers ("name.*", removed before every transfer) would take a reserved file with them.
std::string OfferedFileName(const std::string& name, const std::vector<std::string>& reserved);
