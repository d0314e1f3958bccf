// Test-mode decision and the probe schedule.
#include "agent/schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const std::string Today = "12-DEC-2026";

TEST(TestModeDecision, MachineValuesAlwaysCountUserValuesOnlyWithoutElevation) {
  const TTestModeValues on{"1", Today, "C:\\machine"};
  const TTestModeValues userOn{"1", Today, "C:\\user"};
  const TTestModeValues yesterday{"1", "11-DEC-2026", "C:\\old"};
  const TTestModeValues off{"0", Today, "C:\\off"};
  const TTestModeValues none{};
  struct Case {
    TTestModeValues machine, user;
    bool elevated;
    bool on;
    std::string url;
  };
  const Case cases[] = {
      {none, userOn, false, true, "C:\\user"},
      {none, userOn, true, false, ""},  // another program of the user must not redirect it
      {on, none, true, true, "C:\\machine"},
      {on, userOn, false, true, "C:\\machine"},
      {yesterday, none, false, false, ""},
      {none, yesterday, false, false, ""},
      {off, none, false, false, ""},
      {TTestModeValues{"01", Today, "x"}, none, false, false, ""},
      {TTestModeValues{"1", "12-dec-2026", "x"}, none, false, false, ""},
  };
  for (const Case& c : cases) {
    TTestModeDecision d = DecideTestMode(c.machine, c.user, c.elevated, Today);
    EXPECT_EQ(d.on, c.on) << c.machine.mode << "/" << c.user.mode << " elevated " << c.elevated;
    EXPECT_EQ(d.url, c.url);
  }
}

TEST(ShotTimeStatus, FollowsIntervalTestModeAndForce) {
  const int64_t now = 3'900'000'000;
  struct Case {
    const char* what;
    TShotInputs in;
    TShotStatus expected;
  };
  const Case cases[] = {
      {"disabled", {false, false, false, 3600, now, 0}, ssNone},
      {"due", {true, false, false, 3600, now, now - 3600}, ssProbe},
      {"not yet due", {true, false, false, 3600, now, now - 3599}, ssNone},
      {"once per run", {true, false, false, 0, now, now}, ssProbeOnce},
      {"never", {true, false, false, -1, now, 0}, ssNone},
      {"never but forced", {true, true, false, -1, now, now}, ssProbe},
      {"forced while disabled", {false, true, false, 3600, now, now}, ssProbe},
      {"test mode every 5 s", {true, false, true, 3600, now, now - 5}, ssProbe},
      {"test mode too early", {true, false, true, 3600, now, now - 4}, ssNone},
      {"test mode once per run", {true, false, true, 0, now, now - 5}, ssProbeOnce},
      // A huge stored interval must not wrap round into a probe at once.
      {"huge interval", {true, false, false, std::numeric_limits<int64_t>::max(), now, now},
       ssNone},
      {"last far in the future", {true, false, false, 3600, now,
                                  std::numeric_limits<int64_t>::max() - 10}, ssNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ShotTimeStatusFor(c.in), c.expected) << c.what;
}

}  // namespace
