// The agent copy's timer tick on the process-wide state: the quit request when the stop
// countdown runs out, a tick taken by an INFO-only request that counts nothing, and WinINet
// released when a tick is over.
#include <gtest/gtest.h>
#include <windows.h>

#include "agent/agent_hooks_win32.h"
#include "agent/agent_state.h"
#include "inet/http_client_win32.h"
#include "inet/wininet_binding_win32.h"

namespace {

class AgentTickRun : public ::testing::Test {
protected:
  void SetUp() override {
    AgentState() = TAgentState{};
    DropQuit();
  }
  void TearDown() override {
    AgentState() = TAgentState{};
    DropQuit();
  }
  // True when a quit request waits in this thread's queue (and takes it).
  static bool DropQuit() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }
};

TEST_F(AgentTickRun, QuitIsPostedOnceWhenTheCountdownRunsOut) {
  SetStopCountdown(1);
  AgentTick();
  EXPECT_FALSE(DropQuit());
  AgentTick();
  EXPECT_TRUE(DropQuit());
  AgentTick();
  EXPECT_FALSE(DropQuit());
  EXPECT_EQ(AgentState().timerCount, 0);  // -3 and three ticks
  EXPECT_FALSE(AgentState().busy);
}

TEST_F(AgentTickRun, InfoOnlyTickCountsNothing) {
  AgentState().justDownloadInfo = true;
  SetStopCountdown(0);
  AgentTick();
  EXPECT_FALSE(AgentState().justDownloadInfo);
  EXPECT_EQ(AgentState().timerCount, -3);
  EXPECT_EQ(AgentState().stopCountdown, 0);
  EXPECT_FALSE(DropQuit());
  EXPECT_FALSE(AgentState().busy);
  AgentTick();  // the next tick counts again
  EXPECT_TRUE(DropQuit());
  EXPECT_EQ(AgentState().timerCount, -2);
}

TEST_F(AgentTickRun, BusyTickDoesNothing) {
  AgentState().busy = true;
  SetStopCountdown(0);
  AgentTick();
  EXPECT_EQ(AgentState().timerCount, -3);
  EXPECT_FALSE(DropQuit());
  EXPECT_TRUE(AgentState().busy);
}

// The copy rests for hours between probes: a tick lets go of WinINet once its transfers are
// over, but a tick that comes while another is busy (a box or a transfer pumping messages)
// must leave it to the running one.
TEST_F(AgentTickRun, WinInetIsReleasedWhenTheTickIsOver) {
  IsInternetConnected();  // loads the library, as a probe's transfer would
  ASSERT_NE(InetModule(), nullptr);
  AgentState().busy = true;
  AgentTick();
  EXPECT_NE(InetModule(), nullptr);
  AgentState().busy = false;
  AgentTick();
  EXPECT_EQ(InetModule(), nullptr);
  EXPECT_TRUE(IsInternetConnected());  // loaded again when the next probe needs it
  FreeWinINet();
}

}  // namespace
