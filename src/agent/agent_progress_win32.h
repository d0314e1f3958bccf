#pragma once
// The agent's progress sink: transfers report to the progress bar of the agent's window.
#include "inet/progress.h"

// Range and step events for AgentWindow().progressBar; nothing while there is none.
void AgentProgressCallback(int event, int minimum, int maximum, int position, int step,
                           const std::string& text);
// The process's shared progress object, made with AgentProgressCallback on first use.
TProgBar& AgentProgBar();
