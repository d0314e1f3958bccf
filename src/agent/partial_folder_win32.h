#pragma once
// The folder beside the agent that keeps an update or delta download that ended short, so that
// the next probe asks only for the rest. It is made like the download folder (new, owner-only,
// never through a link) and taken again only when it is provably the agent's own; the agent
// copy holds it from its first use to its end, so that nobody can rename or swap it between
// probes. One piece per kind is kept, with a record of the offer it belongs to.
#include <string>

#include "agent/partial_offer.h"

// The folder's path in the agent's folder, with a trailing backslash.
std::string PartialFolderPath();

// The file an HTTP transfer of this offer writes: in the partial folder under a fixed name of
// the kind, after whatever the folder keeps of another offer, and every piece that cannot be
// continued (KeepPartial), has been removed. Empty when the offer cannot be continued or no
// folder of ours can be had: the transfer then goes straight to the cycle's download folder
// and a break starts it over.
std::string PartialTarget(const TPartialOffer& offer);

// Moves the complete file of PartialTarget to target (a new name in the cycle's download
// folder) and forgets the offer; the folder goes once it keeps nothing else. False, with the
// reason, when the file cannot be moved.
bool TakeComplete(TDownloadKind kind, const std::string& partial, const std::string& target,
                  std::string& error);

// Removes the folder with everything it keeps: the update it served is installed.
void DropPartials();
