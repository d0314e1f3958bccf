#include "inet/prog_bar_win32.h"

#include <memory>

#include "util/pump_win32.h"

namespace {
std::unique_ptr<TProgBar> shared;
}

void ProgressPumpPass() { WaitYield(0, 0); }

TProgBar& SharedProgBar(const TProgressCallback& callback) {
  if (!shared) shared = std::make_unique<TProgBar>(callback, ProgressPumpPass);
  return *shared;
}

TProgBar* ExistingProgBar() { return shared.get(); }
