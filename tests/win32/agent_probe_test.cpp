// The probe schedule read from the settings file: the status of a tick and the request it
// takes up.
#include "agent/agent_probe_win32.h"

#include <string>

#include "agent_fixture.h"

namespace {

using AgentProbeTest = AgentFolderTest;

TEST_F(AgentProbeTest, ShotTimeStatusReadsTheScheduleAndTakesUpTheRequest) {
  struct Case {
    const char* what;
    std::string settings;
    bool force;
    TShotStatus expected;
  };
  const std::string now = std::to_string(NowSeconds());
  const Case cases[] = {
      {"no settings file: once per run", "", false, ssProbeOnce},
      {"hourly, probed just now", "ProbeSecondsInterval=3600\nProbeSecondsLast=" + now, false,
       ssNone},
      {"hourly, never probed", "ProbeSecondsInterval=3600", false, ssProbe},
      {"never", "ProbeSecondsInterval=-1", false, ssNone},
      {"never, but asked", "ProbeSecondsInterval=-1\nProbeSecondsLast=" + now, true, ssProbe},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSettings("[OriginalSetup]\n" + c.settings + "\n")) << c.what;
    AgentState().forceProbe = c.force;
    EXPECT_EQ(ShotTimeStatus(), c.expected) << c.what;
    EXPECT_FALSE(AgentState().forceProbe) << c.what;
    // The request was used up: the next tick follows the schedule alone.
    if (c.force) {
      EXPECT_EQ(ShotTimeStatus(), ssNone) << c.what;
    }
  }
}

TEST_F(AgentProbeTest, TestModeProbesEveryFiveSeconds) {
  const int64_t now = NowSeconds();
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nProbeSecondsInterval=3600\nProbeSecondsLast=" +
                            std::to_string(now - 6) + "\n"));
  EXPECT_EQ(ShotTimeStatus(), ssNone);
  AgentState().testMode = true;
  EXPECT_EQ(ShotTimeStatus(), ssProbe);
}

}  // namespace
