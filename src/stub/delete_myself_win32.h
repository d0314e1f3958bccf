#pragma once

// Removes the running file (and, with removeFolder, its folder) after the process has ended,
// through a hidden batch script in the temporary directory. shortNames writes 8.3 paths
// without quotes.
void DeleteMySelf(bool removeFolder, bool shortNames);
