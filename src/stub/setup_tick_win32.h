#pragma once
#include <windows.h>

// The first timer tick of a setup stub's status window: runs the setup flow once and ends the
// message loop.
void SetupTimerTick(HWND window);
