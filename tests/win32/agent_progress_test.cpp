// The agent's progress callback: bar and progress line of the status window parts it was given.
#include "agent/agent_progress_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "agent/agent_window_win32.h"
#include "inet/download_rules.h"
#include "inet/prog_bar_win32.h"
#include "inet/progress_line.h"

namespace {

constexpr int Range = 0;
constexpr int Step = 1;
const char* const Progress = "120.0/1,024.3 KB   -   80.00 KB/Sec   -   about 15 s left";

class AgentProgressWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    InitCommonControls();
    window_ = CreateWindowExA(0, "STATIC", "agent", WS_OVERLAPPED, 0, 0, 400, 100, nullptr,
                              nullptr, nullptr, nullptr);
    status_ = Child("STATIC", 0);
    bar_ = Child(PROGRESS_CLASSA, 20);
    line_ = Child("STATIC", 40);
    SetAgentWindow({window_, status_, bar_, line_});
  }
  void TearDown() override {
    SetAgentWindow({});
    DestroyWindow(window_);
  }
  HWND Child(const char* cls, int y) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, y, 380, 16, window_, nullptr,
                           nullptr, nullptr);
  }
  std::string Line() const {
    char text[256] = {};
    GetWindowTextA(line_, text, sizeof text);
    return text;
  }
  HWND window_ = nullptr, status_ = nullptr, bar_ = nullptr, line_ = nullptr;
};

TEST_F(AgentProgressWin32, LineShowsOnlyWhileTheWindowIsVisibleAndEmptiesAfterwards) {
  AgentProgressCallback(Range, 0, 10, 0, 1, "");
  AgentProgressCallback(Step, 0, 0, 0, 0, Progress);
  EXPECT_EQ(Line(), "") << "a hidden window shows nothing";
  EXPECT_EQ(SendMessageA(bar_, PBM_GETPOS, 0, 0), 1) << "the bar steps all the same";

  // Visible by style, and hidden again the same way before it is destroyed: under Wine a shown
  // top-level window takes seconds to go without a window manager.
  SetWindowLongA(window_, GWL_STYLE, GetWindowLongA(window_, GWL_STYLE) | WS_VISIBLE);
  ASSERT_TRUE(IsWindowVisible(window_));
  AgentProgressCallback(Step, 0, 0, 0, 0, Progress);
  EXPECT_EQ(Line(), Progress);

  ClearAgentProgressLine();
  EXPECT_EQ(Line(), "");
  AgentProgressCallback(Step, 0, 0, 0, 0, "1.0 KB");
  EXPECT_EQ(Line(), "1.0 KB") << "the next transfer's first text is shown at once";
  AgentProgressCallback(Range, 0, 10, 0, 1, "");
  EXPECT_EQ(Line(), "");
  SetWindowLongA(window_, GWL_STYLE, GetWindowLongA(window_, GWL_STYLE) & ~WS_VISIBLE);
}

// A continued transfer sets its range with the bytes it already had as the position (its
// chunks begun, as the client counts them): the bar starts there and steps on from it.
TEST_F(AgentProgressWin32, ContinuedTransferStartsWhereItsKeptPieceEnds) {
  const uint32_t chunk = DownloadChunkSize(20u << 20);
  AgentProgBar().SetRange(DownloadProgressPosition(12u << 20, chunk),
                          DownloadProgressMaximum(20u << 20, chunk));
  EXPECT_EQ(SendMessageA(bar_, PBM_GETPOS, 0, 0), 1537);
  EXPECT_EQ(SendMessageA(bar_, PBM_GETRANGE, FALSE, 0), 2561);
  AgentProgBar().Step(Progress, 3);
  EXPECT_EQ(SendMessageA(bar_, PBM_GETPOS, 0, 0), 1540);
}

TEST_F(AgentProgressWin32, NoPartsNoHarm) {
  SetAgentWindow({});
  AgentProgressCallback(Range, 0, 10, 0, 1, "");
  AgentProgressCallback(Step, 0, 0, 0, 0, Progress);
  ClearAgentProgressLine();
  EXPECT_EQ(Line(), "");
}

}  // namespace
