// The stub's progress callback.
#include "stub/progress_callback_win32.h"

#include <windows.h>
// commctrl.h needs the types windows.h declares.
#include <commctrl.h>

#include <cstdint>

#include "inet/progress_line_win32.h"
#include "stub/status_window_win32.h"

namespace {
// Process-wide and kept across range events, so the activity bar keeps cycling.
int activityCounter = 0;

// The main bar's state as the steps leave it. A download steps every few kilobytes, far more
// often than the bar can show a difference, and every message that moves the bar costs a
// repaint request; so the position is kept here and sent only when it moves the bar by at least
// a pixel, reaches either end of the range, or wraps.
struct MainBarState {
  HWND bar = nullptr;  // the control this state was taken from; null until a range event
  int minimum = 0;
  int maximum = 0;
  int step = 0;
  int position = 0;
  int shown = 0;      // the position the control holds
  int64_t width = 0;  // client width in pixels
} mainBar;

int64_t Pixel(const MainBarState& s, int position) {
  return (int64_t(position) - s.minimum) * s.width / (int64_t(s.maximum) - s.minimum);
}

// The control's own stepping, `count` times: past either end of the range it carries on from
// the other end.
int Stepped(const MainBarState& s, int count) {
  int64_t next = int64_t(s.position) + int64_t(s.step) * count;
  int64_t span = int64_t(s.maximum) - s.minimum;
  if (span <= 0) return s.minimum;
  if (next > s.maximum) return int(s.minimum + (next - s.minimum) % span);
  if (next < s.minimum) return int(s.maximum - (s.minimum - next) % span);
  return int(next);
}

bool WorthShowing(const MainBarState& s) {
  if (s.width <= 0 || s.maximum <= s.minimum) return s.position != s.shown;
  return s.position == s.maximum || s.position == s.minimum || s.position < s.shown ||
         Pixel(s, s.position) != Pixel(s, s.shown);
}

void SetMainRange(HWND bar, int maximum, int position, int step) {
  SendMessageA(bar, PBM_SETRANGE32, 0, maximum);
  SendMessageA(bar, PBM_SETPOS, position, 0);
  SendMessageA(bar, PBM_SETSTEP, step, 0);
  RECT client{};
  GetClientRect(bar, &client);
  PBRANGE range{};
  SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  int shown = int(SendMessageA(bar, PBM_GETPOS, 0, 0));
  mainBar = MainBarState{bar, range.iLow, range.iHigh, step, shown, shown, client.right};
}

void StepMain(HWND bar, int count) {
  if (!bar || bar != mainBar.bar) {
    // No range event has set this control up: let it step itself.
    for (int i = 0; i < count; ++i) SendMessageA(bar, PBM_STEPIT, 0, 0);
    return;
  }
  mainBar.position = Stepped(mainBar, count);
  if (!WorthShowing(mainBar)) return;
  SendMessageA(bar, PBM_SETPOS, mainBar.position, 0);
  mainBar.shown = mainBar.position;
}
}  // namespace

int ActivityCounter() { return activityCounter; }

void StubProgressCallback(int event, int, int maximum, int position, int step,
                          const std::string& text) {
  HWND activity = ActivityBar();
  if (event == ProgressRangeEvent) {
    // A range event begins a transfer or resets the bars after one: either way the last
    // transfer's figures are gone.
    ClearProgressLine(ProgressLine());
    SetMainRange(MainProgressBar(), maximum, position, step);
    SendMessageA(activity, PBM_SETRANGE32, 0, 5);
    SendMessageA(activity, PBM_SETPOS, 0, 0);
    SendMessageA(activity, PBM_SETSTEP, 1, 0);
  } else if (event == ProgressStepEvent) {
    // A download's block makes several steps in one event; 0 is the one step of old callers.
    StepMain(MainProgressBar(), step > 0 ? step : 1);
    if (++activityCounter > 5) activityCounter = 0;
    SendMessageA(activity, PBM_SETPOS, activityCounter, 0);
    ShowProgressLine(ProgressLine(), StatusLine(), text);
  }
}
