// Agent codes that act on the process-wide state, and the value conversions of the others.
#include "agent/agent_codes.h"

#include <algorithm>

int32_t CodeResult(int64_t value) { return LowInt32(value); }

int64_t SpanFromCode(int32_t value) { return value; }

// Through uint32_t the 32 bits are zero-extended, so -1 (0xFFFFFFFF) becomes 4294967295 and a
// negative moment never comes out.
int64_t MomentFromCode(int32_t value) { return static_cast<uint32_t>(value); }

bool ApplyStateCode(uint32_t code, int32_t value, TAgentState& state) {
  if (code >= acOverrideFirst && code <= acOverrideLast) {
    // Codes 20-25 index flags 0-5, and only the low byte of value is kept: 256 stores 0 and -1
    // stores 255.
    state.overrides[code - acOverrideFirst] = static_cast<uint8_t>(value & 0xFF);
    return true;
  }
  switch (code) {
    case acStopCountdown:
      state.stopCountdown = value;
      return true;
    case acRequestProbe:
      state.forceProbe = true;
      // The count is raised to at least 1 but never lowered here.
      state.timerCount = std::max(state.timerCount, 1);
      if (value == 2) state.manualMode = 2;
      return true;
    case acJustDownloadInfo:
      state.justDownloadInfo = true;
      return true;
    default:
      return false;
  }
}
