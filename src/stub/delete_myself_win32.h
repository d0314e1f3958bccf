#pragma once

// Removes the running file (and, with removeFolder, its folder) after the process has ended,
// through a hidden batch script of this process in the temporary directory, which gives up
// after a bounded number of attempts. shortNames writes 8.3 paths without quotes.
void DeleteMySelf(bool removeFolder, bool shortNames);
