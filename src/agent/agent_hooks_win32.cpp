// Agent entry points called by the run modes and the status window.
// Not yet implemented: test mode comes with the probe work; until then it never holds. The
// agent codes and the state they set are in agent_codes_win32.cpp, the hand-over in
// hand_over_win32.cpp, the tick in agent_tick_win32.cpp.
#include "agent/agent_hooks_win32.h"

bool CheckTestMode(bool) { return false; }
