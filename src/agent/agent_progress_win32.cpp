// Transfer progress on the agent's window.
#include "agent/agent_progress_win32.h"

#include <windows.h>
// commctrl.h needs the types windows.h declares.
#include <commctrl.h>

#include "agent/agent_window_win32.h"
#include "inet/prog_bar_win32.h"
#include "inet/progress_line_win32.h"

namespace {
constexpr int RangeEvent = 0;  // the other event, 1, is a step
int stepSize = 1;              // of the last range event
}  // namespace

void AgentProgressCallback(int event, int, int maximum, int position, int step,
                           const std::string& text) {
  const TAgentWindow& parts = AgentWindow();
  if (event == RangeEvent)
    ClearProgressLine(parts.progressLine);
  else if (parts.window && IsWindowVisible(parts.window))
    ShowProgressLine(parts.progressLine, parts.statusLine, text);
  HWND bar = parts.progressBar;
  if (!bar) return;
  if (event == RangeEvent) {
    SendMessageA(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageA(bar, PBM_SETPOS, position, 0);
    SendMessageA(bar, PBM_SETSTEP, step, 0);
    stepSize = step;
  } else {
    // A step event may make several steps at once (a download's block); 0 means one.
    SendMessageA(bar, PBM_DELTAPOS, WPARAM(stepSize * (step > 0 ? step : 1)), 0);
  }
}

void ClearAgentProgressLine() { ClearProgressLine(AgentWindow().progressLine); }

TProgBar& AgentProgBar() { return SharedProgBar(AgentProgressCallback); }
