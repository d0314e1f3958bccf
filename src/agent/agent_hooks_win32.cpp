// Agent entry points called by the run modes and the status window.
// Not yet implemented: the agent's hand-over, tick and test mode come with the agent work; until
// then these only write their start and end lines and do nothing else. The agent codes and the
// state they set are in agent_codes_win32.cpp.
#include "agent/agent_hooks_win32.h"

#include "util/debug_log_win32.h"

bool CreateAndRun_X_Exe(bool copyWindowExisted) {
  LogLine("CreateAndRun_X_Exe() --- Start");
  LogLine("CreateAndRun_X_Exe() --- End");
  return copyWindowExisted;
}

bool HandleParamOK(bool) {
  LogLine("HandleParamOK() --- Start");
  LogLine("HandleParamOK() --- End");
  return false;
}

void AgentTick() {}
