/*
 * Checks the eight override flags: writing them as a "|"-separated list, reading such a list back
 * and letting one flag override a file switch. It also checks clamped 64-bit addition and 32-bit
 * truncation.
 */
#include "agent/agent_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Fresh flags print as 255, so an unset flag holds 255.
constexpr uint8_t U = OverrideUnset;

TEST(AgentState, TransientListTextOfFreshFlags) {
  EXPECT_EQ(TransientListText(TAgentState{}.overrides), "|255|255|255|255|255|255|255|255|");
}

// Numbers are cut to their low 8 bits, so -1 gives 255 and 257 gives 1, and blanks around a number
// are allowed. Items such as "x" or "2a" leave their flag as it was.
TEST(AgentState, ApplyTransientList) {
  struct Case {
    const char* list;
    TOverrideFlags expected;
  };
  const TOverrideFlags fresh = {U, U, U, U, U, U, U, U};
  const Case cases[] = {
      {"|||1|", {U, U, 1, U, U, U, U, U}},  // empty items keep their flag
      {"|256|", {0, U, U, U, U, U, U, U}},  // the low 8 bits
      {"|-1|257|x|2a| 3 |", {255, 1, U, U, 3, U, U, U}},
      {"|255|1|255|255|255|0|255|255|", {U, 1, U, U, U, 0, U, U}},
      {"|0|0|0|0|0|0|0|0|1|", {0, 0, 0, 0, 0, 0, 0, 0}},  // a ninth item is no flag
      {"", fresh},
      {"garbage", fresh},
  };
  for (const Case& c : cases) {
    TOverrideFlags flags = fresh;
    ApplyTransientList(c.list, flags);
    EXPECT_EQ(flags, c.expected) << c.list;
  }
}

TEST(AgentState, TransientListRoundTrips) {
  const std::string text = "|255|1|255|255|255|0|255|255|";
  TOverrideFlags flags = {0, 0, 0, 0, 0, 0, 0, 0};
  ApplyTransientList(text, flags);
  EXPECT_EQ(TransientListText(flags), text);

  // Values other than 0, 1 and 255, such as 7 and 254, also survive the round trip.
  const TOverrideFlags mixed = {1, 0, 7, U, 1, 0, 254, 1};
  TOverrideFlags back = {U, U, U, U, U, U, U, U};
  ApplyTransientList(TransientListText(mixed), back);
  EXPECT_EQ(back, mixed);
}

// An unset flag passes the file's switch through; 1 turns it on, while 0, 2 and 254 turn it off.
TEST(AgentState, EffectiveSwitch) {
  struct Case {
    uint8_t flag;
    bool file, expected;
  };
  const Case cases[] = {
      {U, false, false}, {U, true, true},  {1, false, true},
      {0, true, false},  {2, true, false}, {254, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EffectiveSwitch(c.flag, c.file), c.expected) << int(c.flag) << " " << c.file;
}

// Sums clamp at the int64 limits rather than wrapping. LowInt32 keeps the low 32 bits, so
// 3818620800 gives 3818620800 - 4294967296 = -476346400.
TEST(AgentState, SaturatingAddAndLowInt32) {
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  constexpr int64_t Min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(SaturatingAdd(3818620800, 3600), 3818624400);
  EXPECT_EQ(SaturatingAdd(-5, 3), -2);
  EXPECT_EQ(SaturatingAdd(Max - 1, 5), Max);
  EXPECT_EQ(SaturatingAdd(Min + 1, -5), Min);
  EXPECT_EQ(SaturatingAdd(Max, Min), -1);

  EXPECT_EQ(LowInt32(42), 42);
  EXPECT_EQ(LowInt32(-1), -1);
  EXPECT_EQ(LowInt32(0x100000005LL), 5);
  EXPECT_EQ(LowInt32(3818620800LL), int32_t(3818620800LL - 4294967296LL));
}

}  // namespace
