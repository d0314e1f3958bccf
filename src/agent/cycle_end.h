#pragma once
// How an update or inform cycle ended, for the probe's bookkeeping. The offer counts as made
// (the settings file's Stamp and ReAskSecondsLast written, so that it is not made again before
// its time) when the user refused it or the cycle ran to its end; a cycle that failed on the
// way (a download that did not arrive) leaves them, and the next probe tries again.
enum class TCycleEnd { Ended, Refused, Retry };
bool OfferCountsAsMade(TCycleEnd end);
