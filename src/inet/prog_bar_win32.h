#pragma once
// The process's one progress sink, dispatching pending messages around every event.
#include "inet/progress.h"

// Created on the first call with `callback` and kept until the process ends; later calls
// return the same object and ignore their argument.
TProgBar& SharedProgBar(const TProgressCallback& callback);
TProgBar* ExistingProgBar();  // null until SharedProgBar has run
// One pumping pass: dispatch pending messages, no sleep; skipped when the last pass was less
// than ProgressPumpIntervalMs ago, which still lets a close request end a transfer at once.
constexpr unsigned ProgressPumpIntervalMs = 16;
void ProgressPumpPass();
