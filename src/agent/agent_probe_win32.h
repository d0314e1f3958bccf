#pragma once
// The work that an agent tick starts: the probe of a counted tick (test-mode check, schedule,
// question, download of the information file and the update or inform cycle) and the
// INFO-only download that agent code 32 asks for.
// Run by AgentTick only when the tick counter is 1 or more.
void AgentProbeStep();
void JustDownloadInfoFile();
