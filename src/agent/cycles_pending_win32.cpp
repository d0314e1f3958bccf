// Placeholder until the update and inform cycles land: a probe that passes runs no cycle.
// This file goes when they do.
#include "agent/inform_cycle_win32.h"
#include "agent/update_cycle_win32.h"

bool PerformAutoUpdate() { return false; }
void ReStartAutoUpdateExe() {}
bool PerformAutoInform() { return false; }
