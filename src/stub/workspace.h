#pragma once
// The workspace name: one folder per setup file under the temporary directory, named by the
// file's last-write time of day so that a run of the same file (or a copy with the same time
// stamp) finds the same folder.
#include <cstdint>
#include <string>

// tempDir ends with a backslash; dosDateTime is the packed date (high word) and time (low word).
std::string WorkspaceName(const std::string& tempDir, uint32_t dosDateTime);
