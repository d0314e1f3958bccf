// Agent entry points called by the run modes and the status window.
// Not yet implemented: test mode and the agent codes come with the agent settings and probe
// work; until then these do nothing.
#include "agent/agent_hooks_win32.h"

bool CheckTestMode(bool) { return false; }
int32_t AgentCodeQuery(uint32_t, int32_t) { return 0; }
