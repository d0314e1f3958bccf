#pragma once
// What the system tells about running processes: their identifiers, executable names and
// image paths.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "process/path_match.h"

struct TSnapshotEntry {
  uint32_t pid = 0;
  std::string exe;  // the snapshot's executable text: a file name on NT, a full path on 9x
};

// Every process in a Tool Help snapshot, in snapshot order; empty when there is no snapshot.
std::vector<TSnapshotEntry> ProcessSnapshot();
// Every process identifier the process-status interface lists, in its order.
std::vector<uint32_t> ProcessIds();
// The system's 8.3 form of an existing path; empty when the system gives none.
std::string ShortPathOf(const std::string& path);
// Full path of the process's main module; empty when the process cannot be opened.
std::string ImagePathOfPid(uint32_t pid);
// Full path and short form of a process's image; both empty when it cannot be opened.
TCandidatePath CandidateOfPid(uint32_t pid);
// The wanted program as the strategies compare it.
TWantedPath WantedProgram(const std::string& path, TNameRule rule);
