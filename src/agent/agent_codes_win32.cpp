// The agent's answer to WM_USER+101 and the other messages that change its state.
#include "agent/agent_codes.h"
#include "agent/agent_hooks_win32.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"

namespace {

// Codes that read or write the settings files; reads answer the value, writes 0.
int32_t SettingsCode(uint32_t code, int32_t value) {
  // Read codes answer their value; the four set codes write and then answer 0, as does any code
  // not listed.
  switch (code) {
    case acVersionOriginal: return Original::VersionOriginal();
    case acVersionNew: return Info::VersionNew();
    // The phase comes from the process-wide state, not from a settings file.
    case acAgentPhase: return AgentState().phase;
    // Spans and moments are 64-bit in the files; CodeResult gives back only their low 32 bits.
    case acProbeInterval: return CodeResult(Original::ProbeSecondsInterval());
    case acReAskInterval: return CodeResult(Original::ReAskSecondsInterval());
    case acProbeLast: return CodeResult(Original::ProbeSecondsLast());
    case acReAskLast: return CodeResult(Original::ReAskSecondsLast());
    case acSetProbeInterval: Original::SetProbeSecondsInterval(SpanFromCode(value)); break;
    case acSetReAskInterval: Original::SetReAskSecondsInterval(SpanFromCode(value)); break;
    // Moments are zero-extended, unlike the spans above, which are sign-extended.
    case acSetProbeLast: Original::SetProbeSecondsLast(MomentFromCode(value)); break;
    case acSetReAskLast: Original::SetReAskSecondsLast(MomentFromCode(value)); break;
    default: break;
  }
  return 0;
}

}  // namespace

int32_t AgentCodeQuery(uint32_t code, int32_t value) {
  // State codes are tried first and always answer 0; ApplyStateCode is false for anything outside
  // 20-25 and 30-32, and only then are the settings files read or written.
  if (ApplyStateCode(code, value, AgentState())) return 0;
  return SettingsCode(code, value);
}

void SetAgentTimerCount(int32_t count) { AgentState().timerCount = count; }

void SetStopCountdown(int32_t ticks) { AgentState().stopCountdown = ticks; }
