// The status window: layout, close and destroy handling, messages from other instances and
// the progress callback.
#include "stub/status_window_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "stub/process_state_win32.h"
#include "stub/progress_callback_win32.h"
#include "inet/http_client_win32.h"
#include "inet/progress_line.h"
#include "util/system_win32.h"

namespace {

// The message number handed to the window through WmLocalMsg. Host notifications are posted with
// it, so TakeHostNotes can pick them out of the queue.
constexpr UINT HostMessage = WM_APP + 5;

// Removes pending messages without dispatching them. This keeps a WM_QUIT from a destroyed window,
// or other leftovers, out of the next check.
void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Converts the child's screen rectangle into its parent's client coordinates. MapWindowPoints with
// a count of 2 treats the RECT as its two corner POINTs.
RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectRect(HWND child, int x, int y, int width, int height, const char* what) {
  RECT r = ChildRect(child);
  EXPECT_EQ(r.left, x) << what;
  EXPECT_EQ(r.top, y) << what;
  EXPECT_EQ(r.right - r.left, width) << what;
  EXPECT_EQ(r.bottom - r.top, height) << what;
}

// True only when every bit of style is set, so passing several styles requires all of them.
bool HasStyle(HWND wnd, LONG style) { return (GetWindowLongA(wnd, GWL_STYLE) & style) == style; }

class StatusWindowTest : public ::testing::Test {
protected:
  // The class name, abort flag and agent handler are set through free functions, and their state
  // outlives a test, so each test starts from known values.
  void SetUp() override {
    InitCommonControls();
    SetStubClassName("OndrixStatusWindowTest");
    SetDownloadAborted(false);
    SetAgentQueryHandler(nullptr);
  }
  // Destroys the window if the test left it alive, then drains the WM_QUIT its destruction may
  // post.
  void TearDown() override {
    if (wnd_ && IsWindow(wnd_)) DestroyWindow(wnd_);
    SetDownloadAborted(false);
    DrainQueue();
  }
  HWND Create(int charset) {
    wnd_ = CreateMainWindow("Status Test", charset);
    return wnd_;
  }
  HWND wnd_ = nullptr;
};

TEST_F(StatusWindowTest, MainWindowIsHiddenCentredAndFixedInSize) {
  HWND wnd = Create(0);
  ASSERT_NE(wnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(wnd));
  RECT r;
  GetWindowRect(wnd, &r);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The size is fixed at 492 by 110 and the window is centred in the work area. For example, a
  // work area from 0 to 1920 gives a left edge of (1920 - 492) / 2 = 714.
  EXPECT_EQ(r.right - r.left, 492);
  EXPECT_EQ(r.bottom - r.top, 110);
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 492) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 110) / 2);
  EXPECT_TRUE(HasStyle(wnd, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN));
  EXPECT_FALSE(HasStyle(wnd, WS_MINIMIZEBOX));
  EXPECT_FALSE(HasStyle(wnd, WS_MAXIMIZEBOX));
  EXPECT_FALSE(HasStyle(wnd, WS_THICKFRAME));
  // The class keeps only CS_DBLCLKS and has no background brush.
  EXPECT_EQ(GetClassLongA(wnd, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS));
  EXPECT_EQ(GetClassLongA(wnd, GCL_HBRBACKGROUND), 0u);
  char title[64] = {};
  GetWindowTextA(wnd, title, sizeof title);
  EXPECT_STREQ(title, "Status Test");
  EXPECT_EQ(MainWindow(), wnd);
}

struct LayoutCase {
  int charset;
  int statusX;
  int activityX;
};

TEST_F(StatusWindowTest, ChildrenFollowTheReadingDirection) {
  // Charsets 0 and 204 put the status line at x 70 and the activity bar at 416. 178 and 177 swap
  // them, with the activity bar at 70 and the status line at 122. Either way both end at x 462,
  // the main bar's right edge (70 + 392).
  for (LayoutCase c : {LayoutCase{0, 70, 416}, LayoutCase{178, 122, 70},
                       LayoutCase{177, 122, 70}, LayoutCase{204, 70, 416}}) {
    SCOPED_TRACE(c.charset);
    HWND wnd = Create(c.charset);
    ASSERT_NE(wnd, nullptr);
    ExpectRect(StatusLine(), c.statusX, 20, 340, 18, "status line");
    ExpectRect(MainProgressBar(), 70, 38, 392, 13, "main bar");
    ExpectRect(ActivityBar(), c.activityX, 20, 46, 13, "activity bar");
    ExpectRect(ProgressLine(), 70, 55, 392, 16, "progress line");
    EXPECT_EQ(GetWindowTextLengthA(ProgressLine()), 0);
    EXPECT_TRUE(HasStyle(StatusLine(), WS_VISIBLE));
    EXPECT_TRUE(HasStyle(MainProgressBar(), WS_VISIBLE));
    // The activity bar exists from the start but stays hidden.
    EXPECT_FALSE(HasStyle(ActivityBar(), WS_VISIBLE));
    char cls[32] = {};
    GetClassNameA(MainProgressBar(), cls, sizeof cls);
    EXPECT_STREQ(cls, "msctls_progress32");
    DestroyWindow(wnd);
    DrainQueue();
  }
}

TEST_F(StatusWindowTest, StatusLineStartsWithSmallTahoma) {
  ASSERT_NE(Create(0), nullptr);
  auto font = reinterpret_cast<HFONT>(SendMessageA(StatusLine(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  GetObjectA(font, sizeof lf, &lf);
  // A positive lfHeight gives the cell height in GDI, so this is an 11-unit cell rather than a
  // point size.
  EXPECT_EQ(lf.lfHeight, 11);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
}

TEST_F(StatusWindowTest, SetStatusTextRestylesForTheCharset) {
  ASSERT_NE(Create(178), nullptr);
  SetStatusText(StatusLine(), "Wait", "Arial", 178, 10);
  // Charset 178 makes the status line right-aligned with right-to-left reading. Switching back to
  // charset 0 below removes both styles and keeps the control a visible child.
  EXPECT_TRUE(HasStyle(StatusLine(), SS_RIGHT));
  EXPECT_EQ(GetWindowLongA(StatusLine(), GWL_EXSTYLE) & WS_EX_RTLREADING, WS_EX_RTLREADING);
  auto font = reinterpret_cast<HFONT>(SendMessageA(StatusLine(), WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  ASSERT_NE(GetObjectA(font, sizeof lf, &lf), 0);
  // The size is given in points and stored as a negative character height. At 96 dpi, 10 points
  // becomes -MulDiv(10, 96, 72) = -13.
  EXPECT_EQ(lf.lfHeight, -MulDiv(10, ScreenPixelsPerInchY(), 72));
  EXPECT_EQ(lf.lfCharSet, 178);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  char text[16] = {};
  GetWindowTextA(StatusLine(), text, sizeof text);
  EXPECT_STREQ(text, "Wait");

  SetStatusText(StatusLine(), "Extracting", "Tahoma", 0, 8);
  EXPECT_FALSE(HasStyle(StatusLine(), SS_RIGHT));
  EXPECT_EQ(GetWindowLongA(StatusLine(), GWL_EXSTYLE) & WS_EX_RTLREADING, 0);
  EXPECT_TRUE(HasStyle(StatusLine(), WS_CHILD | WS_VISIBLE));
}

TEST_F(StatusWindowTest, FirstCloseOnlyAbortsSecondCloses) {
  HWND wnd = Create(0);
  ASSERT_NE(wnd, nullptr);
  // The first close only flags the download as aborted and leaves the window and loop running. The
  // second destroys the window, ends the loop, posts WM_QUIT and clears MainWindow.
  SendMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(wnd));
  EXPECT_TRUE(DownloadAborted());
  EXPECT_FALSE(LoopEnded());
  SendMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_TRUE(LoopEnded());
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(MainWindow(), nullptr);
}

// Packs both arguments into one number, so 7 and 42 return 7042, proving wParam and lParam both
// reached the handler.
int32_t EchoQuery(uint32_t code, int32_t value) { return static_cast<int32_t>(code) * 1000 + value; }

struct SendJob {
  HWND wnd;
  LRESULT result;
};

DWORD WINAPI SendFromOtherThread(void* param) {
  auto* job = static_cast<SendJob*>(param);
  // A SendMessage from another thread blocks until the window's own thread takes the message from
  // its queue.
  job->result = SendMessageA(job->wnd, WmAgentMsg, 7, 42);
  return 0;
}

TEST_F(StatusWindowTest, AgentQueryAnswersASynchronousSend) {
  HWND wnd = Create(0);
  ASSERT_NE(wnd, nullptr);
  SetAgentQueryHandler(EchoQuery);
  SendJob job{wnd, -1};
  HANDLE thread = CreateThread(nullptr, 0, SendFromOtherThread, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The send is delivered while this thread waits with its queue open.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // A zero-timeout wait tells a finished thread apart from the loop giving up after 5 s.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(job.result, 7042);
}

// Collects the host notifications that reached this thread's queue.
std::string TakeHostNotes() {
  std::string notes;
  MSG msg;
  // Only HostMessage is taken, and each is written as "(wParam,lParam)" so the whole sequence
  // compares as one string.
  while (PeekMessageA(&msg, nullptr, HostMessage, HostMessage, PM_REMOVE))
    notes += "(" + std::to_string(msg.wParam) + "," + std::to_string(msg.lParam) + ")";
  return notes;
}

TEST_F(StatusWindowTest, HostNotificationsNeedAHostWindow) {
  HWND wnd = Create(0);
  ASSERT_NE(wnd, nullptr);
  DrainQueue();
  // wParam 0 means no host window, so HostNotify posts nothing.
  SendMessageA(wnd, WmLocalMsg, 0, HostMessage);
  HostNotify(43, 0);
  EXPECT_EQ(TakeHostNotes(), "");

  HWND host = CreateWindowExA(0, "Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(host, nullptr);
  SendMessageA(wnd, WmLocalMsg, reinterpret_cast<WPARAM>(host), HostMessage);
  HostNotify(43, 0);
  // Setting a host posts two notes before the one asked for: 50 carrying the status window's
  // handle, and 51 with 1125.
  std::string expected = "(50," + std::to_string(reinterpret_cast<LPARAM>(wnd)) +
                         ")(51,1125)(43,0)";
  EXPECT_EQ(TakeHostNotes(), expected);
  // A message number of 0 switches notifications off again, even though the host window is still
  // given.
  SendMessageA(wnd, WmLocalMsg, reinterpret_cast<WPARAM>(host), 0);
  HostNotify(43, 0);
  EXPECT_EQ(TakeHostNotes(), "");
  DestroyWindow(host);
}

TEST_F(StatusWindowTest, AutoPlayCancelAnswersOne) {
  HWND wnd = Create(0);
  ASSERT_NE(wnd, nullptr);
  // With cancelling enabled, the window answers the message CancelAutoPlayMessage names with 1;
  // that message must have a nonzero id.
  SetCancelAutoPlay(true);
  UINT msg = CancelAutoPlayMessage();
  ASSERT_NE(msg, 0u);
  EXPECT_EQ(SendMessageA(wnd, msg, 0, 0), 1);
}

int BarPos(HWND bar) { return static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)); }

TEST_F(StatusWindowTest, ProgressCallbackDrivesBothBars) {
  ASSERT_NE(Create(0), nullptr);
  // The range event sets the main bar's range to 0..20, its position to 2 and its step to 1. It
  // also resets the activity bar, whose range is 0..5, to 0.
  StubProgressCallback(ProgressRangeEvent, 0, 20, 2, 1, "");
  PBRANGE range{};
  SendMessageA(MainProgressBar(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 20);
  EXPECT_EQ(BarPos(MainProgressBar()), 2);
  SendMessageA(ActivityBar(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 5);
  EXPECT_EQ(BarPos(ActivityBar()), 0);

  int counter = ActivityCounter();
  for (int i = 1; i <= 8; ++i) {
    StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "1/2 KB");
    // The counter goes up by one on every step and wraps from 5 back to 0. Starting at 0, eight
    // steps give 1, 2, 3, 4, 5, 0, 1, 2, and the activity bar shows the same value.
    counter = counter + 1 > 5 ? 0 : counter + 1;
    EXPECT_EQ(ActivityCounter(), counter) << "step " << i;
    EXPECT_EQ(BarPos(ActivityBar()), counter) << "step " << i;
  }
  EXPECT_EQ(BarPos(MainProgressBar()), 10);  // 2 + 8 steps of 1

  // A new range puts the activity bar back to 0 but keeps the counter running.
  StubProgressCallback(ProgressRangeEvent, 0, 100, 0, 4, "");
  EXPECT_EQ(BarPos(ActivityBar()), 0);
  StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "");
  // The new range starts at 0 with a step of 4, so one step moves the main bar to 4.
  EXPECT_EQ(BarPos(MainProgressBar()), 4);
  EXPECT_EQ(BarPos(ActivityBar()), counter + 1 > 5 ? 0 : counter + 1);
}

// The 256-byte buffer cuts off longer text, and that is enough for every line checked here.
std::string TextOf(HWND wnd) {
  char text[256] = {};
  GetWindowTextA(wnd, text, sizeof text);
  return text;
}

struct LineCase {
  int charset;
  bool right;  // right-aligned, parts in reverse order
  const char* shown;
};

// The rate meter's text goes to the line under the main bar, in the status line's font and
// direction, at most twice a second; the status line keeps its own text.
TEST_F(StatusWindowTest, ProgressLineShowsTheStepTextInTheStatusLook) {
  // The three parts are joined by "   -   ". Right-to-left charsets show the same parts in reverse
  // order.
  const std::string progress = "120.0/1,024.3 KB   -   80.00 KB/Sec   -   about 15 s left";
  const LineCase cases[] = {
      {0, false, "120.0/1,024.3 KB   -   80.00 KB/Sec   -   about 15 s left"},
      {178, true, "about 15 s left   -   80.00 KB/Sec   -   120.0/1,024.3 KB"},
      {177, true, "about 15 s left   -   80.00 KB/Sec   -   120.0/1,024.3 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    ASSERT_NE(Create(c.charset), nullptr);
    // The progress line copies its font and alignment from the status line, so it must be styled
    // before the step text arrives.
    SetStatusText(StatusLine(), "Downloading File...", "Arial", c.charset, 10);
    StubProgressCallback(ProgressRangeEvent, 0, 100, 1, 1, "");
    StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, progress);
    EXPECT_EQ(TextOf(ProgressLine()), c.shown);
    EXPECT_EQ(TextOf(StatusLine()), "Downloading File...");
    EXPECT_EQ(SendMessageA(ProgressLine(), WM_GETFONT, 0, 0),
              SendMessageA(StatusLine(), WM_GETFONT, 0, 0));
    EXPECT_EQ(HasStyle(ProgressLine(), SS_RIGHT), c.right);
    EXPECT_TRUE(HasStyle(ProgressLine(), WS_CHILD | WS_VISIBLE));

    // Text arriving within half a second of the last change is ignored, and an empty step text
    // never clears the line. Only a new range, which ends the download, blanks it.
    StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "130.0/1,024.3 KB");
    EXPECT_EQ(TextOf(ProgressLine()), c.shown) << "changed again within half a second";
    StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "");
    EXPECT_EQ(TextOf(ProgressLine()), c.shown) << "a step without text (extraction)";

    StubProgressCallback(ProgressRangeEvent, 0, 10, 0, 1, "");
    EXPECT_EQ(TextOf(ProgressLine()), "") << "the download ended";
    // Each pass makes a new window, so the old one is destroyed and its WM_QUIT drained before the
    // next Create.
    DestroyWindow(wnd_);
    DrainQueue();
  }
}

TEST_F(StatusWindowTest, ProgressLineFollowsTheTextTwiceASecond) {
  ASSERT_NE(Create(0), nullptr);
  StubProgressCallback(ProgressRangeEvent, 0, 100, 1, 1, "");
  StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "1.0/2.0 MB");
  DWORD shown = GetTickCount();
  // New text is fed every 20 ms until the line changes or 2 s pass. The time until the change must
  // lie between RefreshMs (less 20 ms slack) and 1.5 s.
  for (int i = 1; TextOf(ProgressLine()) == "1.0/2.0 MB" && GetTickCount() - shown < 2000; ++i) {
    Sleep(20);
    StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "1." + std::to_string(i) + "/2.0 MB");
  }
  DWORD changed = GetTickCount() - shown;
  EXPECT_NE(TextOf(ProgressLine()), "1.0/2.0 MB");
  EXPECT_GE(changed, TLineRefresh::RefreshMs - 20);  // the tick count is coarse under Wine
  EXPECT_LT(changed, 1500u);
}

// The callback keeps the main bar's position itself and moves the control only when that shows,
// so against a control that steps itself on every event, the two must look alike after every
// step and hold the very same position at either end of the range and after a wrap.
TEST_F(StatusWindowTest, MainBarLooksLikeAControlSteppedEveryTime) {
  ASSERT_NE(Create(0), nullptr);
  RECT client{};
  GetClientRect(MainProgressBar(), &client);
  ASSERT_GT(client.right, 100);
  // A hidden standard progress control, as wide as the main bar's client area, that steps itself
  // with PBM_STEPIT on every event and serves as the model to compare against.
  HWND reference = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, 0, 0, client.right,
                                   client.bottom, wnd_, nullptr, nullptr, nullptr);
  ASSERT_NE(reference, nullptr);
  struct Case {
    int maximum, start, step, steps;
  };
  const Case cases[] = {
      {20, 2, 1, 8},          // every step moves the bar
      {12801, 1, 1, 12800},   // a download: many steps to a pixel, ends on the maximum
      {3000, 0, 1, 2999},     // an extraction that stops one short of the end
      {10, 8, 3, 3},          // runs past the end and starts over
      {1000, 0, 7, 400},      // starts over in the middle of many small steps
      {10, 2, -3, 4},         // steps down past the start
      {0, 0, 1, 3},           // an empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range 0.." << c.maximum << " from " << c.start
                                    << " by " << c.step);
    StubProgressCallback(ProgressRangeEvent, 0, c.maximum, c.start, c.step, "");
    SendMessageA(reference, PBM_SETRANGE32, 0, c.maximum);
    SendMessageA(reference, PBM_SETPOS, c.start, 0);
    SendMessageA(reference, PBM_SETSTEP, c.step, 0);
    // Maps a position to the pixel it fills. With 12801 as the maximum and a 390-pixel bar,
    // position 33 gives 33 * 390 / 12801 = 1, so many steps share one pixel and need not move the
    // control.
    auto pixel = [&](int position) {
      return c.maximum > 0 ? int64_t(position) * client.right / c.maximum : 0;
    };
    int previous = c.start;
    for (int i = 1; i <= c.steps; ++i) {
      StubProgressCallback(ProgressStepEvent, 0, 0, 0, 0, "");
      SendMessageA(reference, PBM_STEPIT, 0, 0);
      int expected = BarPos(reference);
      int shown = BarPos(MainProgressBar());
      ASSERT_EQ(pixel(shown), pixel(expected)) << "step " << i;
      // Between pixels only the drawn width must match. The exact position is required at 0, at
      // the maximum and after a wrap (expected below previous), where the control and the kept
      // value could otherwise differ.
      if (expected == c.maximum || expected == 0 || expected < previous) {
        ASSERT_EQ(shown, expected) << "step " << i;
      }
      previous = expected;
    }
    // A range event always leaves the control exact.
    StubProgressCallback(ProgressRangeEvent, 0, c.maximum, c.start, c.step, "");
    EXPECT_EQ(BarPos(MainProgressBar()), c.start);
  }
  DestroyWindow(reference);
}

}  // namespace
