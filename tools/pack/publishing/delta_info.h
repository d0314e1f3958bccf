#pragma once
// The information file's offer of deltas: for each delta, the SHA-256 of the base it starts
// from, its file name and size; and the full update's SHA-256, which the rebuilt file must
// have. Agents that know nothing of deltas skip the section.
#include <string>
#include <vector>

#include "agent/delta_offer.h"
#include "publishing/agent_file_io.h"
#include "util/ini_text.h"

// False with a one-line error for a file that is no intact delta, a delta made for another
// update (its header names another size or SHA-256 than the update's), or two deltas from
// the same base.
bool DeltaInfoSection(const std::vector<std::string>& deltaPaths, const std::string& updatePath,
                      int codePage, IniSection& section, std::string& error);

// What the information file offers an installation whose base is the file at basePath: the
// delta from it with its size against the full update's, or why there is none. Lines to print;
// `taken` is the delta the agent would download, when there is one.
std::vector<std::string> DeltaExplanation(const TIniText& info, const std::string& basePath,
                                          int64_t updateSize, TDeltaOffer* taken = nullptr);
