#pragma once
// Waiting without threads: long steps keep the windows alive by dispatching pending messages.
#include <cstdint>

void YieldX(unsigned milliseconds);  // dispatch every pending message, then sleep
// YieldX(interval) until MsClock passes start + duration; at least one pass. Interval 0 means
// duration / 10 clamped to 1..25 ms.
void WaitYield(unsigned interval, int64_t duration);
int64_t MsClock();
unsigned WaitYieldInterval(unsigned interval, int64_t duration);  // the interval WaitYield uses
