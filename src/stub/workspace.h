#pragma once
// Workspace names. The usual workspace is one folder per setup file under the temporary
// directory, named by the file's last-write time of day so that a run of the same file (or a copy
// with the same time stamp) finds the same folder. The folders on other drives (the alternative
// workspace and the probes of the drive search) are made new under a fresh number every time.
#include <cstdint>
#include <string>

#include "util/safe_folder.h"

// tempDir ends with a backslash; dosDateTime is the packed date (high word) and time (low word).
std::string WorkspaceName(const std::string& tempDir, uint32_t dosDateTime);

// The alternative workspace: the base ("X:\TEMP" or "X:\TEMP\TEMP"), "_" and the number.
std::string AlternativeWorkspaceName(const std::string& base, const std::string& number);
// The probe folder of the drive search on a root ("C:\"): "C:\TEMP" for the first attempt
// while that folder does not exist, otherwise "C:\TEMP\TEMP" and the number.
std::string ProbeFolderName(const std::string& root, bool tempExists, int attempt,
                            const std::string& number);
