#pragma once
// The bookkeeping of one agent tick on the process-wide state, apart from the work it starts.
#include "agent/agent_state.h"

// False when a tick is already being handled (a nested message loop inside a probe delivers
// timer ticks too); otherwise marks the tick busy.
bool BeginTick(TAgentState& state);
// Takes an INFO-only download request: true when one was pending (and clears it).
bool TakeJustDownloadInfo(TAgentState& state);
// Phase back to idle, a requested manual check begins (counter restarted), the stop countdown
// steps and the tick is counted. True when the countdown has run out: the agent must quit.
bool CountTick(TAgentState& state);
// A counted tick may probe only from the count 1 on, and never once the stop countdown has run
// out: the quit request is on its way, and a probe begun now would be cut off by it.
bool ProbeMayRun(const TAgentState& state);
// The tick counter that "/SleepX=" N (0 or more) starts with: -N, bounded to the counter's range
// so that a huge delay stays a long delay rather than wrapping into an immediate probe.
int32_t SleepTimerCount(int64_t sleep);
// Phase back to idle and the tick no longer busy.
void EndTick(TAgentState& state);
