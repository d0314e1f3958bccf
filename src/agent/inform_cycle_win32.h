#pragma once
// The inform cycle: fetch the announcement, check its token and show it.

// True when the announcement was shown or its page opened.
bool PerformAutoInform();
