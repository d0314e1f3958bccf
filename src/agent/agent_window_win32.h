#pragma once
// The parts of the status window that the agent shows its work in, and the host window that
// asked for progress notifications. The status window hands its parts over when it is created
// and takes them back when it is destroyed, so the agent never reaches up into the window.
#include <windows.h>

struct TAgentWindow {
  HWND window = nullptr;
  HWND statusLine = nullptr;
  HWND progressBar = nullptr;
};

void SetAgentWindow(const TAgentWindow& parts);
const TAgentWindow& AgentWindow();

// Registers the window and message of a host program (wm_LocalMsg); 0 for either unregisters.
void SetHostWindow(HWND host, UINT message);
// Posts the host message with the code and value to the host window; nothing when either is 0.
void HostNotify(WPARAM code, LPARAM value);
