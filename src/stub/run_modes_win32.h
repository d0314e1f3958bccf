#pragma once
// The run-mode tests on the running file and the dispatcher that picks the branch.

bool X_ExeIsRunning();
bool ThisIs_Plain_AutoUpdate_Exe();
bool ThisIs_X_AutoUpdate_Exe();
bool SpanRelaunchNeeded();
bool IsSpanCopy();

void DoRunStubWin();
