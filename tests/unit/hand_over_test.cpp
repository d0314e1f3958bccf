// The plain agent's hand-over: the copy's path and arguments, and the "/WM_MSG=" address.
#include <gtest/gtest.h>

#include <string>

#include "agent/agent_names.h"
#include "agent/hand_over.h"

namespace {

TEST(HandOver, CopyPathIsBesideThePlainAgent) {
  EXPECT_EQ(AgentCopyPath("C:\\Program Files\\Ondrix\\agent.exe"),
            "C:\\Program Files\\Ondrix\\X_agent.exe");
  EXPECT_EQ(AgentCopyPath("Z:/tmp/a b/Agent.exe"), "Z:/tmp/a b/X_Agent.exe");
  EXPECT_EQ(AgentCopyPath("agent.exe"), "X_agent.exe");
}

TEST(HandOver, CopyArgumentsCarryTheOverrideListThenTheDelay) {
  struct Case {
    const char* tail;
    const char* arguments;
  } cases[] = {
      {"", ""},
      {"/STOP=0 /TEST=1 /WM_MSG=1:2", ""},
      {"/TRANSIENT=|255|1|255|255|255|0|255|255|",
       " /TRANSIENTx=|255|1|255|255|255|0|255|255|"},
      {"/DELAY=30", " /SleepX=30"},
      // The delay is passed on as text, whatever it holds.
      {"/delay=abc", " /SleepX=abc"},
      {"/_ZZ=99 /WAIT=10 /TRANSIENT=|1|2| /DELAY=5", " /TRANSIENTx=|1|2| /SleepX=5"},
      {"/DELAY=5 /TRANSIENT=|1|", " /TRANSIENTx=|1| /SleepX=5"},
      // Given means present with a value.
      {"/TRANSIENT= /DELAY=", ""},
      // The copy's own switch is not the plain agent's "/TRANSIENT=".
      {"/TRANSIENTx=|1|", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AgentCopyArguments(c.tail), c.arguments) << c.tail;
}

TEST(HandOver, HostAddressFromWmMsg) {
  struct Case {
    const char* value;
    uint32_t window;
    uint32_t message;
    const char* list;
  } cases[] = {
      {"132456:1029", 132456, 1029, ":132456:1029:"},
      {"132456", 132456, 0, ":132456:"},
      {":1029", 0, 1029, "::1029:"},
      {"abc:1029", 0, 1029, ":abc:1029:"},
      {"4294967295:1", 4294967295u, 1, ":4294967295:1:"},
      // Numbers that no 32-bit window or message can have.
      {"4294967296:-1", 0, 0, ":4294967296:-1:"},
      {"1:2:3", 1, 2, ":1:2:3:"},
  };
  for (const Case& c : cases) {
    THostAddress host = ParseHostAddress(c.value);
    EXPECT_EQ(host.window, c.window) << c.value;
    EXPECT_EQ(host.message, c.message) << c.value;
    EXPECT_EQ(host.list, c.list) << c.value;
  }
}

}  // namespace
