#pragma once
// The processes that ProcessList names, as records: a name (or full image path) and an id.
#include <cstdint>
#include <string>
#include <vector>

struct TListedProcess {
  std::string name;  // file name, or full image path when asked for
  uint32_t pid = 0;
};

// On Windows XP every process the process-status interface lists; elsewhere one entry per
// program that owns a top-level window, with the first window found for it. With fullPath
// the entry is the full image path, and a process that cannot be opened is left out (its
// path is unknown), so that two programs of one file name in different folders both appear.
std::vector<TListedProcess> ListedProcesses(bool fullPath);
