#pragma once
// The work that an agent tick starts: the probe of a counted tick (test-mode check, schedule,
// question, download of the information file and the update or inform cycle) and the
// INFO-only download that agent code 32 asks for.
#include "agent/schedule.h"

// Run by AgentTick only when the tick counter is 1 or more.
void AgentProbeStep();
// Whether this tick probes, from the schedule in the settings file and the agent's state;
// takes up a pending probe request.
TShotStatus ShotTimeStatus();
// Asks the user before a check; No sets status to none.
void AskBeforeCheckDialog(TShotStatus& status);
// One probe: the information file, the eligibility chain and, when it passes, the cycle; a
// manual check reports what it found.
void PerformShot();
// Only the information file, for a host that reads it itself.
void JustDownloadInfoFile();
