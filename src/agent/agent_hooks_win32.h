#pragma once
// What the run modes and the status window call in the auto-update agent.
#include <cstdint>

#include "agent/test_mode_win32.h"

// Plain agent: make and start the "X_" copy; answers copyWindowExisted unchanged.
bool CreateAndRun_X_Exe(bool copyWindowExisted);
// Plain agent started with "/REGISTER" or "/UNREGISTER": registers or removes its logon task
// and nothing else; exitCode is 0 on success. False, with nothing done, without either switch.
bool RunLogonTaskSwitch(int& exitCode);
// Plain agent: pass its switches on to the copy as messages; true when one was posted.
bool HandleParamOK(bool copyWindowExisted);
// Applies a "/TRANSIENTx=" override list of the command line to this process's flags: the
// copy at its start (so that a restart keeps what a host set), the plain agent at its end.
void ApplyTransientSwitch();
// One timer tick of the agent copy.
void AgentTick();
// The agent code query/set operation behind WM_USER+101.
int32_t AgentCodeQuery(uint32_t code, int32_t value);
void SetAgentTimerCount(int32_t count);
void SetStopCountdown(int32_t ticks);
