#pragma once
// The process's one progress sink, dispatching pending messages around every event.
#include "inet/progress.h"

// Created on the first call with `callback` and kept until the process ends; later calls
// return the same object and ignore their argument.
TProgBar& SharedProgBar(const TProgressCallback& callback);
TProgBar* ExistingProgBar();  // null until SharedProgBar has run
// One pumping pass through the shared throttle (PumpPending): no sleep, and a close request
// still ends a transfer at once.
void ProgressPumpPass();
