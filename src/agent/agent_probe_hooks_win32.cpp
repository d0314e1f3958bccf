// Empty hooks: the probe and the INFO-only download come with the eligibility and update
// cycles. Until then a counted tick probes nothing and code 32 only clears its request.
#include "agent/agent_probe_win32.h"

void AgentProbeStep() {}
void JustDownloadInfoFile() {}
