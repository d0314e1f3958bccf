// Agent tick bookkeeping.
#include "agent/agent_tick.h"

#include <limits>

bool BeginTick(TAgentState& state) {
  if (state.busy) return false;
  state.busy = true;
  return true;
}

bool TakeJustDownloadInfo(TAgentState& state) {
  bool pending = state.justDownloadInfo;
  state.justDownloadInfo = false;
  return pending;
}

// A requested manual check turns into a running one before the reset, so the same tick counts the
// counter from 0 to 1 and may probe.
bool CountTick(TAgentState& state) {
  state.phase = apIdle;
  if (state.manualMode == 2) state.manualMode = 1;
  if (state.manualMode == 1) state.timerCount = 0;
  // Tested before the decrement: a countdown of 2 quits on the third tick, and -1 is never
  // decremented.
  bool quit = state.stopCountdown == 0;
  if (quit) state.quitting = true;
  if (state.stopCountdown >= 0) --state.stopCountdown;
  // Capped so a copy that runs for a long time cannot overflow the counter.
  if (state.timerCount < std::numeric_limits<int32_t>::max()) ++state.timerCount;
  return quit;
}

bool ProbeMayRun(const TAgentState& state) { return state.timerCount >= 1 && !state.quitting; }

int32_t SleepTimerCount(int64_t sleep) {
  constexpr int64_t most = std::numeric_limits<int32_t>::max();
  // A sleep of 600 gives -600; a negative sleep gives 0.
  return static_cast<int32_t>(-(sleep < 0 ? 0 : sleep > most ? most : sleep));
}

void EndTick(TAgentState& state) {
  state.phase = apIdle;
  state.busy = false;
}
