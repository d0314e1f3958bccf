// The bookkeeping of the agent copy's tick.
#include <gtest/gtest.h>

#include <limits>

#include "agent/agent_tick.h"

namespace {

// Runs one whole tick's bookkeeping; true when it asked to quit.
bool Tick(TAgentState& state) {
  EXPECT_TRUE(BeginTick(state));
  bool quit = CountTick(state);
  EndTick(state);
  return quit;
}

TEST(AgentTick, FirstProbeOnTheFourthTickOrAfterTheSleep) {
  TAgentState state;
  for (int i = 0; i < 3; ++i) {
    Tick(state);
    EXPECT_FALSE(ProbeMayRun(state)) << i;
  }
  Tick(state);
  EXPECT_EQ(state.timerCount, 1);
  EXPECT_TRUE(ProbeMayRun(state));

  TAgentState slept;
  slept.timerCount = -10;  // "/SleepX=10"
  int ticks = 0;
  while (!ProbeMayRun(slept)) {
    Tick(slept);
    ++ticks;
  }
  EXPECT_EQ(ticks, 11);
}

TEST(AgentTick, NoProbeOnTheTickTheCountdownRunsOut) {
  TAgentState state;
  state.timerCount = 5;
  state.stopCountdown = 0;
  state.forceProbe = true;
  EXPECT_TRUE(BeginTick(state));
  EXPECT_TRUE(CountTick(state));
  EXPECT_FALSE(ProbeMayRun(state));
  EndTick(state);
  // Nor on a tick that a nested loop still delivers before the quit is taken up.
  EXPECT_TRUE(BeginTick(state));
  EXPECT_FALSE(CountTick(state));
  EXPECT_FALSE(ProbeMayRun(state));
  EndTick(state);
}

TEST(AgentTick, StopCountdownQuitsOnTheTickAfterItRanOut) {
  TAgentState state;
  state.stopCountdown = 2;
  EXPECT_FALSE(Tick(state));
  EXPECT_FALSE(Tick(state));
  EXPECT_TRUE(Tick(state));
  EXPECT_EQ(state.stopCountdown, -1);
  EXPECT_FALSE(Tick(state));  // asked once only
  EXPECT_EQ(state.stopCountdown, -1);

  TAgentState never;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Tick(never));

  TAgentState now;
  now.stopCountdown = 0;  // "/STOP=0": the next tick
  EXPECT_TRUE(Tick(now));
}

TEST(AgentTick, ManualCheckRestartsTheCounter) {
  TAgentState state;
  state.timerCount = 40;
  state.manualMode = 2;
  Tick(state);
  EXPECT_EQ(state.manualMode, 1);
  EXPECT_EQ(state.timerCount, 1);
  EXPECT_TRUE(ProbeMayRun(state));
  // Still running (the probe resets it to 0 when done): the counter starts again each tick.
  Tick(state);
  EXPECT_EQ(state.timerCount, 1);
}

TEST(AgentTick, BusyTickIsRefusedAndEndClearsIt) {
  TAgentState state;
  ASSERT_TRUE(BeginTick(state));
  EXPECT_FALSE(BeginTick(state));
  state.phase = apDownload;
  EndTick(state);
  EXPECT_FALSE(state.busy);
  EXPECT_EQ(state.phase, apIdle);
  EXPECT_TRUE(BeginTick(state));
}

TEST(AgentTick, CountTickResetsThePhase) {
  TAgentState state;
  state.phase = apInstall;
  CountTick(state);
  EXPECT_EQ(state.phase, apIdle);
}

TEST(AgentTick, JustDownloadInfoIsTakenOnce) {
  TAgentState state;
  EXPECT_FALSE(TakeJustDownloadInfo(state));
  state.justDownloadInfo = true;
  EXPECT_TRUE(TakeJustDownloadInfo(state));
  EXPECT_FALSE(state.justDownloadInfo);
  EXPECT_FALSE(TakeJustDownloadInfo(state));
}

TEST(AgentTick, CounterStopsAtItsLargestValue) {
  TAgentState state;
  state.timerCount = std::numeric_limits<int32_t>::max();
  Tick(state);
  EXPECT_EQ(state.timerCount, std::numeric_limits<int32_t>::max());
}

TEST(AgentTick, SleepSwitchStartsTheCounterBelowZero) {
  const struct {
    int64_t sleep;
    int32_t count;
  } cases[] = {{0, 0},
               {10, -10},
               {2147483647, -2147483647},
               // Beyond the counter's range: still the longest delay, never a wrap to a probe.
               {2147483648LL, -2147483647},
               {std::numeric_limits<int64_t>::max(), -2147483647}};
  for (const auto& c : cases) EXPECT_EQ(SleepTimerCount(c.sleep), c.count) << c.sleep;
}

}  // namespace
