#pragma once
// The batch script that removes the running file once its process has ended.
#include <string>

// Lines end with CR LF. The "RD" line is present only when removeFolder is set. quote is the
// text put around each path (a double quote, or nothing for short names).
std::string DeleteScript(const std::string& exePath, const std::string& folder,
                         const std::string& batchFile, bool removeFolder,
                         const std::string& quote);
