// Not yet implemented: the workspace, extraction, engine launch and download mode come with
// the setup flow; until then the first tick only ends the loop.
#include "stub/setup_tick_win32.h"

void SetupTimerTick(HWND window) {
  KillTimer(window, 1);
  PostQuitMessage(0);
}
