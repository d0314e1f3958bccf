// The agent codes of WM_USER+101 on the settings files and the agent state.
#include <windows.h>

#include <gtest/gtest.h>

#include "agent/agent_hooks_win32.h"
#include "agent/agent_time.h"
#include "agent_fixture.h"
#include "util/settings_win32.h"

namespace {

using AgentCodesTest = AgentFolderTest;

// Reads the stored text of an OriginalSetup key straight from the settings file, giving
// "<missing>" when the key is absent, rather than the agent's parsed value.
std::string Raw(const std::string& key) {
  return ReadIniString(OriginalFilePath(), "OriginalSetup", key, "<missing>");
}

// Each read code answers a 32-bit value; 3818620800 is above INT32_MAX, so code 10 answers it
// wrapped negative, and only the cast back to uint32_t recovers the stored number.
TEST_F(AgentCodesTest, ReadsAnswerTheLow32Bits) {
  ASSERT_TRUE(WriteSettings(
      "[OriginalSetup]\nVersionOriginal=300\nProbeSecondsInterval=-1\n"
      "ReAskSecondsInterval=86400\nProbeSecondsLast=3818620800\nReAskSecondsLast=12\n"));
  ASSERT_TRUE(WriteInfo("[NewSetup]\nVersionNew=301\n"));
  AgentState().phase = apDownload;
  EXPECT_EQ(AgentCodeQuery(4, 0), 300);
  EXPECT_EQ(AgentCodeQuery(5, 0), 301);
  EXPECT_EQ(AgentCodeQuery(7, 0), apDownload);
  EXPECT_EQ(AgentCodeQuery(8, 0), -1);
  EXPECT_EQ(AgentCodeQuery(9, 0), 86400);
  EXPECT_EQ(static_cast<uint32_t>(AgentCodeQuery(10, 0)), 3818620800u);
  EXPECT_EQ(AgentCodeQuery(11, 0), 12);
}

// A host that saves what code 10 answered and writes it back must not move the moment.
TEST_F(AgentCodesTest, MomentReadAndWrittenBackStaysTheSame) {
  const int64_t now = NowSeconds();
  Original::SetProbeSecondsLast(now);
  Original::SetReAskSecondsLast(now - 60);
  const std::string companion = Raw("__ProbeSecondsLast");
  // The write codes 14 and 15 are given exactly what codes 10 and 11 answered; both answer 0, and
  // the stored 64-bit moments and the companion text must come out unchanged.
  EXPECT_EQ(AgentCodeQuery(14, AgentCodeQuery(10, 0)), 0);
  EXPECT_EQ(AgentCodeQuery(15, AgentCodeQuery(11, 0)), 0);
  EXPECT_EQ(Original::ProbeSecondsLast(), now);
  EXPECT_EQ(Original::ReAskSecondsLast(), now - 60);
  EXPECT_EQ(Raw("__ProbeSecondsLast"), companion);
}

TEST_F(AgentCodesTest, WritesOfSpansAndMoments) {
  EXPECT_EQ(AgentCodeQuery(12, -1), 0);
  EXPECT_EQ(Raw("ProbeSecondsInterval"), "-1");  // never probe on schedule
  EXPECT_EQ(AgentCodeQuery(13, 3600), 0);
  EXPECT_EQ(Original::ReAskSecondsInterval(), 3600);
  AgentCodeQuery(14, 0);  // the origin: a probe is due at once
  EXPECT_EQ(Raw("ProbeSecondsLast"), "0");
  EXPECT_EQ(Raw("__ProbeSecondsLast"), "30-DEC-1899 00:00:00");
  // The moment is passed as a negative int32 and stored as 3818620800, so a write takes its
  // argument as unsigned 32 bits.
  AgentCodeQuery(15, static_cast<int32_t>(3818620800u));
  EXPECT_EQ(Raw("ReAskSecondsLast"), "3818620800");
  EXPECT_EQ(Raw("__ReAskSecondsLast"), "01-JAN-2021 00:00:00");
}

// Codes 20 to 32 and 99 all answer 0 and change only the ask flag and AgentState; the last check
// shows the settings file was never created.
TEST_F(AgentCodesTest, StateCodesChangeNoFile) {
  EXPECT_EQ(AgentCodeQuery(20, 1), 0);
  EXPECT_EQ(AgentCodeQuery(25, 0x100), 0);
  EXPECT_EQ(AgentCodeQuery(30, 2), 0);
  EXPECT_EQ(AgentCodeQuery(31, 2), 0);
  EXPECT_EQ(AgentCodeQuery(32, 0), 0);
  EXPECT_EQ(AgentCodeQuery(99, 5), 0);
  EXPECT_TRUE(AskBeforeCheck());
  EXPECT_EQ(AgentState().overrides[ofRestart], 0);
  EXPECT_EQ(AgentState().stopCountdown, 2);
  EXPECT_TRUE(AgentState().forceProbe);
  EXPECT_EQ(AgentState().manualMode, 2);
  EXPECT_EQ(AgentState().timerCount, 1);
  EXPECT_TRUE(AgentState().justDownloadInfo);
  EXPECT_FALSE(FileExists(OriginalFilePath()));
}

// Both setters store the value as given, negative timer counts included.
TEST_F(AgentCodesTest, MessagesSetTimerAndCountdown) {
  SetAgentTimerCount(-10);
  SetStopCountdown(3);
  EXPECT_EQ(AgentState().timerCount, -10);
  EXPECT_EQ(AgentState().stopCountdown, 3);
}

}  // namespace
