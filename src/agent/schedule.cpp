// Schedule decisions of the agent copy.
#include "agent/schedule.h"

#include "agent/agent_state.h"

bool TestModeHolds(const std::string& modeText, const std::string& dateText,
                   const std::string& todayText) {
  return modeText == "1" && dateText == todayText;
}

TTestModeDecision DecideTestMode(const TTestModeValues& machine, const TTestModeValues& user,
                                 bool elevated, const std::string& todayText) {
  if (TestModeHolds(machine.mode, machine.date, todayText)) return {true, machine.url};
  if (!elevated && TestModeHolds(user.mode, user.date, todayText)) return {true, user.url};
  return {};
}

bool TakeTestModeReread(bool force, uint32_t now, uint32_t& lastRead) {
  // Only a read moves the mark: were every call to move it, calls a second apart would never
  // let the settings be read again.
  if (!force && now - lastRead <= TestModeRereadMs) return false;
  lastRead = now;
  return true;
}

TShotStatus ShotTimeStatusFor(const TShotInputs& in) {
  if (!in.probeEnabled && !in.forceProbe) return ssNone;
  int64_t interval = in.testMode ? TestModeProbeSeconds : in.storedInterval;
  TShotStatus status = in.now >= SaturatingAdd(in.last, interval) ? ssProbe : ssNone;
  if (in.storedInterval == 0 && status == ssProbe) status = ssProbeOnce;
  // -1 is the documented "never"; any other negative span (a host writing -2 through code 12)
  // means never as well rather than a probe on every tick, test mode included.
  if (in.storedInterval < 0) status = ssNone;
  if (in.forceProbe) status = ssProbe;
  return status;
}
