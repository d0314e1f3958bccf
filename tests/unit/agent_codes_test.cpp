/*
 * Checks the agent's value conversions and its state codes. CodeResult narrows a 64-bit value to
 * the 32-bit number handed back to the host; MomentFromCode and SpanFromCode read such numbers
 * back. ApplyStateCode changes a TAgentState and returns true only for codes it handles; any other
 * code must return false and leave every field at its default.
 */
#include "agent/agent_codes.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t Jan2021 = 3818620800;  // above 2^31, as every moment since 1968 is

TEST(AgentCodes, MomentsReadByCodeTenWriteBackUnchanged) {
  for (int64_t moment : {Jan2021, int64_t{0}, int64_t{1} << 31, int64_t{0xFFFFFFFF}}) {
    const int32_t answered = CodeResult(moment);
    EXPECT_EQ(MomentFromCode(answered), moment) << moment;
  }
  // 3818620800 exceeds INT32_MAX, so its low 32 bits read as a negative int32_t, yet
  // MomentFromCode above still restores the full value.
  EXPECT_LT(CodeResult(Jan2021), 0);  // what the host holds is negative as a 32-bit number
}

TEST(AgentCodes, SpansKeepTheirSign) {
  EXPECT_EQ(SpanFromCode(-1), -1);  // code 12 with -1: never probe on schedule
  EXPECT_EQ(SpanFromCode(3600), 3600);
  EXPECT_EQ(SpanFromCode(INT32_MIN), INT32_MIN);
  EXPECT_EQ(CodeResult(-1), -1);
  // Only the low 32 bits survive: 0x1234567890 gives 0x34567890.
  EXPECT_EQ(CodeResult(0x1234567890LL), 0x34567890);
}

TEST(AgentCodes, OverrideCodesSetTheLowByte) {
  struct Case {
    uint32_t code;
    int32_t value;
    int position;
    uint8_t expected;
  };
  // The override takes the low byte of the value: 0x101 gives 1, 256 gives 0, -1 gives 255.
  const Case cases[] = {
      {20, 1, ofAskBeforeCheck, 1},  {21, 0, ofConfirmDownload, 0},
      {22, 0x101, ofConfirmInstall, 1}, {23, -1, ofBackground, 255},
      {24, 2, ofInformFinish, 2},    {25, 256, ofRestart, 0},
  };
  for (const Case& c : cases) {
    TAgentState state;
    EXPECT_TRUE(ApplyStateCode(c.code, c.value, state));
    // Starting from the default overrides means every other position must stay untouched.
    TOverrideFlags expected = TAgentState{}.overrides;
    expected[static_cast<size_t>(c.position)] = c.expected;
    EXPECT_EQ(state.overrides, expected) << c.code;
  }
}

TEST(AgentCodes, OtherCodesLeaveTheStateAlone) {
  for (uint32_t code : {0u, 4u, 10u, 14u, 19u, 26u, 29u, 33u, 0xFFFFFFFFu}) {
    TAgentState state;
    EXPECT_FALSE(ApplyStateCode(code, 1, state)) << code;
    EXPECT_EQ(TransientListText(state.overrides), TransientListText(TAgentState{}.overrides));
    EXPECT_FALSE(state.forceProbe || state.justDownloadInfo);
    EXPECT_EQ(state.stopCountdown, -1);
  }
}

TEST(AgentCodes, StopCountdownAndInfoOnly) {
  TAgentState state;
  EXPECT_TRUE(ApplyStateCode(acStopCountdown, 2, state));
  EXPECT_EQ(state.stopCountdown, 2);
  // -1 puts the countdown back to the default checked in the test above.
  EXPECT_TRUE(ApplyStateCode(acStopCountdown, -1, state));
  EXPECT_EQ(state.stopCountdown, -1);
  EXPECT_TRUE(ApplyStateCode(acJustDownloadInfo, 0, state));
  EXPECT_TRUE(state.justDownloadInfo);
  EXPECT_FALSE(state.forceProbe);
}

TEST(AgentCodes, RequestProbe) {
  struct Case {
    int32_t timerBefore, value, timerAfter, manualAfter;
  };
  // In these cases a timer count of 0 or below becomes 1 while a positive one stays; manualMode
  // becomes 2 for value 2 and 0 for values 0, 1 and 3.
  const Case cases[] = {
      {-3, 1, 1, 0}, {-10, 0, 1, 0}, {0, 2, 1, 2}, {7, 2, 7, 2}, {7, 3, 7, 0},
  };
  for (const Case& c : cases) {
    TAgentState state;
    state.timerCount = c.timerBefore;
    EXPECT_TRUE(ApplyStateCode(acRequestProbe, c.value, state));
    EXPECT_TRUE(state.forceProbe);
    EXPECT_EQ(state.timerCount, c.timerAfter) << c.timerBefore;
    EXPECT_EQ(state.manualMode, c.manualAfter) << c.value;
  }
}

}  // namespace
