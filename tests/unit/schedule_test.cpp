// Test-mode decision and the probe schedule.
#include "agent/schedule.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

const std::string Today = "12-DEC-2026";

TEST(TestModeDecision, MachineValuesAlwaysCountUserValuesOnlyWithoutElevation) {
  // TTestModeValues holds mode, date and URL in that order. The mode must be exactly 1 and the
  // date must equal today character for character, so 01 and a lower-case month both leave test
  // mode off.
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
  // Machine values win whenever they are on. User values count only when the machine values are
  // off and the process is not elevated.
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
  // TShotInputs holds enabled, forced, test mode, interval, now and last probe time. A probe is
  // due when now − last reaches the interval, so 3600 probes and 3599 does not. An interval of 0
  // means one probe per run, and any negative interval means never unless forced; forcing probes
  // even while disabled. In test mode the spacing drops to 5, except for 0 and negative intervals.
  const Case cases[] = {
      {"disabled", {false, false, false, 3600, now, 0}, ssNone},
      {"due", {true, false, false, 3600, now, now - 3600}, ssProbe},
      {"not yet due", {true, false, false, 3600, now, now - 3599}, ssNone},
      {"once per run", {true, false, false, 0, now, now}, ssProbeOnce},
      {"never", {true, false, false, -1, now, 0}, ssNone},
      {"never but forced", {true, true, false, -1, now, now}, ssProbe},
      // Every negative span means never, not a probe on every tick.
      {"-2 never", {true, false, false, -2, now, 0}, ssNone},
      {"-2 never, just probed", {true, false, false, -2, now, now}, ssNone},
      {"lowest never", {true, false, false, std::numeric_limits<int64_t>::min(), now, 0}, ssNone},
      {"-1 never in test mode", {true, false, true, -1, now, now - 5}, ssNone},
      {"-2 never in test mode", {true, false, true, -2, now, now - 5}, ssNone},
      {"-2 but forced", {true, true, false, -2, now, now}, ssProbe},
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

TEST(TestModeReread, EveryThirtySecondsWhileAskedEverySecond) {
  uint32_t last = 0;
  // Forced, the first call reads and sets last to 1000.
  EXPECT_TRUE(TakeTestModeReread(true, 1000, last));  // the copy's start forces a read
  std::vector<uint32_t> reads;
  for (uint32_t now = 2000; now <= 95000; now += 1000)
    if (TakeTestModeReread(false, now, last)) reads.push_back(now);
  // A read happens only once more than 30000 ticks have passed since the last one. At 31000 the
  // gap is exactly 30000 and is skipped, so the reads come at 32000, 63000 and 94000.
  EXPECT_EQ(reads, (std::vector<uint32_t>{32000, 63000, 94000}));
  EXPECT_EQ(last, 94000u);
}

TEST(TestModeReread, ForceReadsAtOnceAndTheTickCountMayWrap) {
  struct Case {
    const char* what;
    bool force;
    uint32_t now, last;
    bool read;
  };
  // The gap is taken with unsigned wrap. From 0xFFFFF000 to 20000 is 4096 + 20000 = 24096 ticks,
  // too soon, while 40000 gives 44096 and reads. last changes only when a read is taken.
  const Case cases[] = {
      {"forced just after a read", true, 1001, 1000, true},
      {"exactly 30 s", false, 31000, 1000, false},
      {"just over 30 s", false, 31001, 1000, true},
      {"across the wrap", false, 20000, 0xFFFFF000u, false},
      {"across the wrap, due", false, 40000, 0xFFFFF000u, true},
  };
  for (const Case& c : cases) {
    uint32_t last = c.last;
    EXPECT_EQ(TakeTestModeReread(c.force, c.now, last), c.read) << c.what;
    EXPECT_EQ(last, c.read ? c.now : c.last) << c.what;
  }
}

}  // namespace
