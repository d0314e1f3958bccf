#pragma once
#include <windows.h>

// The first timer tick of a setup stub's status window: runs the setup flow once and ends the
// message loop.
void SetupTimerTick(HWND window);

// Runs flow (the setup or the download flow) and ends the run: whatever error escapes it ends
// the run as a failed setup (exit code 1603) instead of vanishing in the window procedure with
// nothing left to end the loop; either way the workspace is removed and the quit is posted.
using SetupFlow = void (*)(HWND window);
void FinishSetupFlow(HWND window, SetupFlow flow);
