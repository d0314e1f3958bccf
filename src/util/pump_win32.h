#pragma once
// Waiting without threads: long steps keep the windows alive by dispatching pending messages.
#include <cstdint>

void YieldX(unsigned milliseconds);  // dispatch every pending message, then sleep
// YieldX(interval) until MsClock passes start + duration; at least one pass. Interval 0 means
// duration / 10 clamped to 1..25 ms.
void WaitYield(unsigned interval, int64_t duration);
int64_t MsClock();
// YieldX(0) when at least `interval` ms have passed since the last pass made through this
// function, otherwise nothing: for loops whose steps come far faster than anyone can see, where
// a look at the queue on every step would cost more than the step itself.
void YieldAtMostEvery(unsigned interval);
unsigned WaitYieldInterval(unsigned interval, int64_t duration);  // the interval WaitYield uses
