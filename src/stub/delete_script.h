#pragma once
// The batch script that removes the running file once its process has ended.
#include <cstdint>
#include <string>

// A file that can never be deleted (read-only, or held by another program) must not keep the
// hidden script alive for ever: it gives up after this many attempts, about a second apart.
constexpr int DeleteAttempts = 60;

// The script file in the temporary folder (tempDir ends with a backslash). Each process gets
// its own, so that two copies ending together do not overwrite each other's script.
std::string DeleteScriptName(const std::string& tempDir, uint32_t processId);

// Lines end with CR LF: a counter, a jump over the pause, the pause (one "ping" of the local
// host, as there is no sleep command everywhere), ":START", "DEL" of the file, "IF exist" of it
// going back to the pause while attempts remain, "RD" of the folder only when removeFolder is
// set, and "DEL" of the script itself. quote is the text put around each path (a double
// quote, or nothing for short names).
std::string DeleteScript(const std::string& exePath, const std::string& folder,
                         const std::string& batchFile, bool removeFolder,
                         const std::string& quote, int attempts = DeleteAttempts);
