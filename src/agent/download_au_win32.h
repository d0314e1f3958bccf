#pragma once
// The agent's one download operation, for the information, update and inform files, from a web
// location or a local or network folder, into the agent's folder.
#include <string>

#include "agent/eligibility.h"
#include "agent/partial_offer.h"

// Fetches location + file name (the name reduced to a plain file name). The information file
// (kind 1) comes from the agent's own location and always leaves a file behind in the agent's
// folder, empty when nothing was obtained. True on success; errorText says why not (empty when
// there was nothing to fetch from: no file in the folder and no connection, or test mode).
// Other kinds need a destination: see the overload below.
bool DownloadFileAU(const std::string& location, const std::string& fileName,
                    TDownloadKind kind, std::string& errorText);

// How the fetch of an update or inform file ended: Failed means nothing usable arrived (worth
// another try at the next probe); Rejected that what arrived is not ours (another product's
// token, a location the information file may not name), which another try would not change.
enum class TFetchResult { Fetched, Failed, Rejected };
// An update (kind 2), inform file (kind 3) or delta (kind 4) named by the information file,
// fetched to destPath (a file of the cycle's own download folder). A location that is not a
// web address is used only when the agent's own location is a folder or share too. An update
// or inform file whose token is not ours is deleted and reported.
// An update or delta fetched over HTTP goes through the partial folder (partial_folder_win32.h)
// when offer gives its offered size (and a delta's hashes; kind and name are the download's
// own): a transfer that ends short is kept there, and the next fetch of the same offer asks
// only for the rest.
TFetchResult DownloadFileAU(const std::string& location, const std::string& fileName,
                            TDownloadKind kind, const std::string& destPath,
                            std::string& errorText, TPartialOffer offer = {});
// The downloaded file belongs to this agent: its package token (an update) or the token of its
// inform text equals ours.
bool TokenMatches(const std::string& localPath, TDownloadKind kind);
