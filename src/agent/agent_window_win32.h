#pragma once
// The parts of the status window that the agent shows its work in, and the host window that
// asked for progress notifications. The status window hands its parts over when it is created
// and takes them back when it is destroyed, so the agent never reaches up into the window.
#include <windows.h>

// The messages that the agent copy's status window takes from other processes.
// wm_ShutDown: word parameter = new stop countdown in ticks.
constexpr UINT WmShutDown = WM_USER + 99;
// wm_LocalMsg: word parameter = host window, long parameter = host message number.
constexpr UINT WmLocalMsg = WM_USER + 100;
// wm_AgentMsg: word parameter = agent code, long parameter = value; answers the code's result.
constexpr UINT WmAgentMsg = WM_USER + 101;

struct TAgentWindow {
  HWND window = nullptr;
  HWND statusLine = nullptr;
  HWND progressBar = nullptr;
  HWND progressLine = nullptr;  // amounts, rate and time left of a download, under the bar
};

void SetAgentWindow(const TAgentWindow& parts);
const TAgentWindow& AgentWindow();

// Registers the window and message of a host program (wm_LocalMsg); 0 for either unregisters.
void SetHostWindow(HWND host, UINT message);
// Posts the host message with the code and value to the host window; nothing when either is 0.
void HostNotify(WPARAM code, LPARAM value);
