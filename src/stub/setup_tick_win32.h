#pragma once
#include <windows.h>

// The first timer tick of a setup stub's status window: runs the setup flow once and ends the
// message loop.
void SetupTimerTick(HWND window);

// Runs flow (the setup or the download flow) and ends the run: the workspace is removed and the
// quit is posted. A run that cannot go on (out of memory) ends through FatalExit instead.
using SetupFlow = void (*)(HWND window);
void FinishSetupFlow(HWND window, SetupFlow flow);
