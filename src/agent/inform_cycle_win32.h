#pragma once
// The inform cycle: fetch the announcement, check its token and show it.
#include "agent/cycle_end.h"

// True when the announcement was shown (and closed by the user) or its page opened; end says
// how the cycle ended (see TCycleEnd). A shown announcement records its version as the one
// announced ([OriginalSetup] VersionAnnounced), never as the installed one.
bool PerformAutoInform(TCycleEnd& end);
bool PerformAutoInform();
