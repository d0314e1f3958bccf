#include "inet/prog_bar_win32.h"

#include <memory>

#include "util/pump_win32.h"

namespace {
std::unique_ptr<TProgBar> shared;
}

// Dispatches what is pending without sleeping: a 1 ms sleep on each side of every 8 KiB
// progress step would cap a download at a few MB/s.
void ProgressPumpPass() { PumpPending(); }

TProgBar& SharedProgBar(const TProgressCallback& callback) {
  if (!shared) shared = std::make_unique<TProgBar>(callback, ProgressPumpPass);
  return *shared;
}

TProgBar* ExistingProgBar() { return shared.get(); }
