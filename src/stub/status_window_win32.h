#pragma once
// The status window: a small top-level window with a status line, the main progress bar, the
// progress line under it and an activity bar. It owns timer 1, whose ticks start all work, and
// the message loop that the rest of the program relies on. Created hidden; its class name is
// StubClassName().
#include <windows.h>

#include <cstdint>
#include <string>

#include "agent/agent_window_win32.h"
#include "ui/status_text_win32.h"

constexpr UINT_PTR StatusTimerId = 1;
constexpr UINT StatusTimerMs = 1000;  // the agent's tick
// A setup run's one tick: it only has to come after the loop has started (a timer message
// waits until nothing else is queued), and a second more would be a second of idling.
constexpr UINT SetupFirstTickMs = USER_TIMER_MINIMUM;

// The status window's main routine: prepares, creates and runs the window until its loop ends,
// then tidies up.
void StatusWinMain();

// Registers the class (once per name) and creates the window hidden, with its children laid
// out for the character set (177 and 178 read right to left). Null on failure.
HWND CreateMainWindow(const std::string& title, int charset);
// Runs the message loop until a quit request or the loop-end flag.
void RunStatusLoop();

HWND MainWindow();
HWND StatusLine();
HWND MainProgressBar();
HWND ActivityBar();
HWND ProgressLine();  // the download's amounts, rate and time left, under the main bar
bool LoopEnded();

// A close request: the first one only sets the transfer abort flag; the answer is whether the
// flag was already set (and so whether the window may close).
bool CloseMainWindow();
void DestroyMainWindow();


// The operation that answers WM_USER+101; the agent's by default.
using AgentQueryFn = int32_t (*)(uint32_t code, int32_t value);
void SetAgentQueryHandler(AgentQueryFn handler);
