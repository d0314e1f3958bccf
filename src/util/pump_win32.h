#pragma once
// Waiting without threads: long steps keep the windows alive by dispatching pending messages.
#include <cstdint>
#include <functional>

#include "util/function_ref.h"

void YieldX(unsigned milliseconds);  // dispatch every pending message, then sleep
// YieldX(interval) until MsClock passes start + duration; at least one pass. Interval 0 means
// duration / 10 clamped to 1..25 ms.
void WaitYield(unsigned interval, int64_t duration);
int64_t MsClock();
unsigned WaitYieldInterval(unsigned interval, int64_t duration);  // the interval WaitYield uses

// The one throttle for loops whose steps come far faster than anyone can see (extraction,
// downloads, a child's pipes): YieldX(0) when PumpIntervalMs have passed since the last pass
// made through here, otherwise nothing. A look at the queue on every step would cost more than
// the step itself; a screen refresh apart still lets a close request act at once.
constexpr unsigned PumpIntervalMs = 16;
void PumpPending();

// The waits below end as soon as their condition is met, dispatching messages the moment they
// arrive; limitMs < 0 means no limit. Each answers whether the condition was met.
// Until `object` (a process, an event) is signalled; false at once for a null handle.
bool WaitObjectYield(void* object, int64_t limitMs);
// Until done() is true, asked after every pass through the queue and at least every few ms.
bool WaitUntilYield(FunctionRef<bool()> done, int64_t limitMs);
// Until the window and its children have no part left to paint; true at once for a hidden one.
bool WaitPainted(void* window, int64_t limitMs);
