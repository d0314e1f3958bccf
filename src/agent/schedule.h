#pragma once
// The agent copy's schedule decisions on plain values: whether test mode holds and whether a
// tick probes.
#include <cstdint>
#include <string>

// Test mode holds for one day: its switch text is exactly "1" and its date text (DD-MON-YYYY)
// equals today's.
bool TestModeHolds(const std::string& modeText, const std::string& dateText,
                   const std::string& todayText);

// One registry location's test-mode values.
struct TTestModeValues {
  std::string mode;
  std::string date;
  std::string url;
};

struct TTestModeDecision {
  bool on = false;
  std::string url;
};

// The machine-wide values always count; the per-user ones only for an agent that runs without
// elevation, since any program of the same user can write them. The machine-wide values win
// when both hold.
TTestModeDecision DecideTestMode(const TTestModeValues& machine, const TTestModeValues& user,
                                 bool elevated, const std::string& todayText);

// The test-mode settings are read again when forced or when the last read is more than this
// old; ticks ask every second and must not each hit the registry.
constexpr uint32_t TestModeRereadMs = 30000;
// True when the settings are to be read now (and then the mark moves to now). Milliseconds of
// the system tick count, which wraps after 49 days: compared in unsigned arithmetic.
bool TakeTestModeReread(bool force, uint32_t now, uint32_t& lastRead);

enum TShotStatus : int { ssNone = 0, ssProbe = 1, ssProbeOnce = 2 };

struct TShotInputs {
  bool probeEnabled = true;
  bool forceProbe = false;
  bool testMode = false;
  int64_t storedInterval = 0;  // ProbeSecondsInterval: 0 once per run, -1 (any negative) never
  int64_t now = 0;
  int64_t last = 0;  // ProbeSecondsLast
};

// Seconds between probes in test mode.
constexpr int64_t TestModeProbeSeconds = 5;

TShotStatus ShotTimeStatusFor(const TShotInputs& in);
