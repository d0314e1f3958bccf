#include "inet/prog_bar_win32.h"

#include <memory>

#include "util/pump_win32.h"

namespace {
std::unique_ptr<TProgBar> shared;
}

// Dispatches what is pending without sleeping, and no more often than a screen refreshes: a
// 1 ms sleep on each side of every 8 KiB progress step would cap a download at a few MB/s, and
// even an empty look at the queue on every step costs a round trip to the window system.
void ProgressPumpPass() { YieldAtMostEvery(ProgressPumpIntervalMs); }

TProgBar& SharedProgBar(const TProgressCallback& callback) {
  if (!shared) shared = std::make_unique<TProgBar>(callback, ProgressPumpPass);
  return *shared;
}

TProgBar* ExistingProgBar() { return shared.get(); }
