#pragma once
// Naming rules that decide the run mode: which class the status window registers (it is also
// the single-instance key) and whether the running file is the plain agent or its "X_" copy.
#include <string>

#include "agent/agent_names.h"

// ".AutoUpdate." plus the file name without its last extension for an agent, the full path
// for any other file.
std::string StubClassNameFor(bool isAgent, const std::string& exePath);

// "SETUP_" and decimal digits, optionally followed by "_" and eight hexadecimal digits: the
// names a run gives its workspace (the usual one, or a fresh one when that is taken).
bool IsWorkspaceFolderName(const std::string& name);
// Where a relaunched CD copy runs: a file named "Y_" and more, directly inside a workspace
// folder that lies directly inside the temporary folder (tempDir ends with a backslash).
bool IsSpanCopyPlace(const std::string& exePath, const std::string& tempDir);
// The span switches ("/SpanCdLvl=", "/SpanDiskFName1=") count only in the relaunched copy: level
// 2 is asked, the copy runs from a span copy's place, and that folder is proven to be one this
// setup made (held now, owned by a trusted party, nobody else may change it, and holding the
// very file that runs). On any other start they are ignored: a switch is no proof.
bool SpanSwitchesCount(bool levelTwo, bool placeOk, bool folderProven);
