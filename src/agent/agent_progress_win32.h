#pragma once
// The agent's progress sink: transfers report to the progress bar of the agent's window.
#include "inet/progress.h"

// Range and step events for AgentWindow().progressBar; nothing while there is none. A step's
// text goes to AgentWindow().progressLine while the window is visible; a range event empties
// that line.
void AgentProgressCallback(int event, int minimum, int maximum, int position, int step,
                           const std::string& text);
// Empties the progress line once a transfer has ended.
void ClearAgentProgressLine();
// The process's shared progress object, made with AgentProgressCallback on first use.
TProgBar& AgentProgBar();
