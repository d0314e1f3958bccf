#pragma once
// The agent's one download operation, for the information, update and inform files, from a web
// location or a local or network folder, into the agent's folder.
#include <string>

#include "agent/eligibility.h"

// Fetches location + file name (the name reduced to a plain file name; an update or inform
// file may not take the name of one of the agent's own files). The information file always
// leaves a file behind, empty when nothing was obtained; an update or inform file whose token
// is not ours is deleted and reported. True on success; errorText says why not (empty when
// there was nothing to fetch from: no file in the folder and no connection, or test mode).
bool DownloadFileAU(const std::string& location, const std::string& fileName,
                    TDownloadKind kind, std::string& errorText);
// The downloaded file belongs to this agent: its package token (an update) or the token of its
// inform text equals ours.
bool TokenMatches(const std::string& localPath, TDownloadKind kind);
