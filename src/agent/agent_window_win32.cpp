// Status window parts and host registration of the agent.
#include "agent/agent_window_win32.h"

namespace {

// Set from wm_LocalMsg; a zero window or message means no host.
struct THost {
  HWND window = nullptr;
  UINT message = 0;
};

// Function-local statics are made on first use, whatever order other files' statics start in.
TAgentWindow& Parts() {
  static TAgentWindow parts;
  return parts;
}

THost& Host() {
  static THost host;
  return host;
}

}  // namespace

void SetAgentWindow(const TAgentWindow& parts) { Parts() = parts; }
const TAgentWindow& AgentWindow() { return Parts(); }

void SetHostWindow(HWND host, UINT message) { Host() = {host, message}; }

void HostNotify(WPARAM code, LPARAM value) {
  const THost& host = Host();
  // PostMessageA returns at once, so the agent never waits on the host's message loop.
  if (host.window && host.message) PostMessageA(host.window, host.message, code, value);
}
