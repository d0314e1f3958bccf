// The stub's progress callback.
#include "stub/progress_callback_win32.h"

#include <windows.h>
#include <commctrl.h>

#include "stub/status_window_win32.h"

namespace {
// Process-wide and kept across range events, so the activity bar keeps cycling.
int activityCounter = 0;
}

int ActivityCounter() { return activityCounter; }

void StubProgressCallback(int event, int, int maximum, int position, int step,
                          const std::string&) {
  HWND bar = MainProgressBar();
  HWND activity = ActivityBar();
  if (event == ProgressRangeEvent) {
    SendMessageA(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageA(bar, PBM_SETPOS, position, 0);
    SendMessageA(bar, PBM_SETSTEP, step, 0);
    SendMessageA(activity, PBM_SETRANGE32, 0, 5);
    SendMessageA(activity, PBM_SETPOS, 0, 0);
    SendMessageA(activity, PBM_SETSTEP, 1, 0);
  } else if (event == ProgressStepEvent) {
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    if (++activityCounter > 5) activityCounter = 0;
    SendMessageA(activity, PBM_SETPOS, activityCounter, 0);
  }
}
