#pragma once
// Process-wide state of the agent, all on the GUI thread: the override flags that a host or a
// restart can put over the information file's switches, the phase reported to hosts, and the
// schedule of the agent copy's ticks.
#include <array>
#include <cstdint>
#include <string>

// Positions of the override flags, also their order in the transient list.
enum TOverrideFlag : int {
  ofAskBeforeCheck = 0,
  ofConfirmDownload = 1,
  ofConfirmInstall = 2,
  ofBackground = 3,
  ofInformFinish = 4,
  ofRestart = 5,
  ofConfirmDownloadForce = 6,
  ofConfirmInstallForce = 7,
};
constexpr int OverrideFlagCount = 8;
constexpr uint8_t OverrideUnset = 255;
using TOverrideFlags = std::array<uint8_t, OverrideFlagCount>;

// 0 idle, 1 INFO download, 2 update or inform download (and inform window), 3 installation.
enum TAgentPhase : int32_t { apIdle = 0, apInfo = 1, apDownload = 2, apInstall = 3 };

struct TAgentState {
  TOverrideFlags overrides = {255, 255, 255, 255, 255, 255, 255, 255};
  int32_t phase = apIdle;
  bool busy = false;            // a tick is being handled
  int32_t timerCount = -3;      // ticks counted; probes only from 1 on
  int32_t stopCountdown = -1;   // ticks left before the copy quits; negative = never
  bool quitting = false;        // the countdown ran out: the copy is ending, nothing starts
  bool probeEnabled = true;     // scheduled probes allowed
  bool forceProbe = false;      // probe at the next counted tick
  int manualMode = 0;           // 2 requested, 1 running, 0 none
  bool justDownloadInfo = false;
  bool testMode = false;
  std::string testModeUrl;
  uint32_t lastTestModeTick = 0;
};

TAgentState& AgentState();

// The flags as a delimited list of decimal numbers in position order: |255|1|255|…|.
std::string TransientListText(const TOverrideFlags& flags);
// Sets each flag from the list's item at its position (low 8 bits); a missing, empty or
// non-numeric item keeps the flag as it is.
void ApplyTransientList(const std::string& list, TOverrideFlags& flags);
// The value of an overridable switch: the flag when set (true only for 1), else the file's.
bool EffectiveSwitch(uint8_t flag, bool fileValue);

// a + b clamped to the 64-bit range: stored stamps and spans come from files and other
// programs, and a schedule sum must not wrap round into the past.
int64_t SaturatingAdd(int64_t a, int64_t b);
// The low 32 bits as a signed number: how keys used as 32-bit numbers (versions, stamps, sizes,
// window and font values) and the answers of agent codes take a 64-bit value.
int32_t LowInt32(int64_t value);
