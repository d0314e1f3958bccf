#pragma once
// The update rebuilt from the base the agent keeps and a delta the information file offers for
// it, instead of the full download: the delta is fetched beside the update, the update is
// written while the delta streams through the patcher, and the result must have the SHA-256
// the information file names for the full update. What comes out is the same file as a full
// download, and the cycle checks it the same way afterwards.
#include <string>

#include "agent/download_folder_win32.h"

// True when updatePath (the folder's update file) now holds the rebuilt update, which carries
// our token. False, with why and nothing left in the folder, when any step failed: the caller
// then downloads the full update. sizes tells the bytes saved ("delta 412 KB instead of
// 9.4 MB") on success.
bool RebuildUpdateFromDelta(const TDownloadFolder& folder, const std::string& updatePath,
                            std::string& why, std::string& sizes);
