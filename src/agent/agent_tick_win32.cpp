// The agent copy's timer tick.
#include <windows.h>

#include "agent/agent_hooks_win32.h"
#include "agent/agent_probe_win32.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_tick.h"
#include "inet/http_client_win32.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/text.h"

namespace {

// Clears Busy on every way out, so that an error escaping a probe cannot stop all later ticks.
// It also lets go of WinINet once the tick's transfers are over: the copy rests for hours
// between probes, and the library with the socket and name-service libraries it pulls in would
// otherwise stay mapped all that time (about a third of the copy's private memory at rest).
// Only the outermost tick gets here, so no transfer is still on the stack.
class TTickGuard {
public:
  explicit TTickGuard(TAgentState& state) : state_(state) {}
  ~TTickGuard() {
    EndTick(state_);
    FreeWinINet();
  }
  TTickGuard(const TTickGuard&) = delete;
  TTickGuard& operator=(const TTickGuard&) = delete;

private:
  TAgentState& state_;
};

void CountedTick(TAgentState& state) {
  SetMsgBoxFont(Original::FontName(), Original::FontSize(),
                static_cast<uint8_t>(Original::CharSet()));
  // The quit request ends the status window's loop; the copy then removes itself.
  if (CountTick(state)) PostQuitMessage(0);
  ConsolePidLine(" AutoUpdateTimerCount=" + IntToStr(state.timerCount));
  if (ProbeMayRun(state)) AgentProbeStep();
}

}  // namespace

void AgentTick() {
  TAgentState& state = AgentState();
  if (!BeginTick(state)) return;
  TTickGuard guard(state);
  if (TakeJustDownloadInfo(state)) {
    ConsoleLine("-------------- JustDownloadInfoFile ---------------");
    JustDownloadInfoFile();
    return;
  }
  CountedTick(state);
}
