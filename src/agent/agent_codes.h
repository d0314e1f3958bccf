#pragma once
// The agent codes that other programs send with WM_USER+101 (code in wParam, a 32-bit value in
// lParam), and the conversions between the settings file's 64-bit values and that 32-bit value.
#include <cstdint>

#include "agent/agent_state.h"

enum TAgentCode : uint32_t {
  acVersionOriginal = 4,
  acVersionNew = 5,
  acAgentPhase = 7,
  acProbeInterval = 8,
  acReAskInterval = 9,
  acProbeLast = 10,
  acReAskLast = 11,
  acSetProbeInterval = 12,
  acSetReAskInterval = 13,
  acSetProbeLast = 14,
  acSetReAskLast = 15,
  acOverrideFirst = 20,  // 20..25: override flags 0..5
  acOverrideLast = 25,
  acStopCountdown = 30,
  acRequestProbe = 31,
  acJustDownloadInfo = 32,
};

// What a read answers: the low 32 bits of the value, as a signed number.
int32_t CodeResult(int64_t value);
// A span written by code 12 or 13: sign-extended, so that -1 still means "never".
int64_t SpanFromCode(int32_t value);
// A moment written by code 14 or 15. Moments since 1899 are above 2^31 today, so a host that
// hands back what code 10 or 11 answered passes the low 32 bits of it: zero-extended they are
// that same moment again (until 2036), where sign extension would give a date before 1900.
int64_t MomentFromCode(int32_t value);
// Codes 20-25 and 30-32, which act on the process-wide state only; false for any other code.
bool ApplyStateCode(uint32_t code, int32_t value, TAgentState& state);
