#include <gtest/gtest.h>
#include <windows.h>

#include "stub/launch_win32.h"
#include "util/pump_win32.h"
#include "util/unique_any_win32.h"

namespace {

TEST(Pump, WaitYieldInterval) {
  struct Case {
    unsigned interval;
    int64_t duration;
    unsigned expected;
  };
  const Case cases[] = {
      {0, 100, 10}, {0, 0, 1},    {0, 1000, 25}, {0, 5, 1},  {0, 19, 1},
      {0, 150, 15}, {0, 250, 25}, {0, -40, 1},   {7, 1000, 7}, {40, 0, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitYieldInterval(c.interval, c.duration), c.expected)
        << c.interval << ", " << c.duration;
  }
}

TEST(Pump, WaitYieldLastsItsDuration) {
  for (int64_t duration : {0, 60, 150}) {
    int64_t start = MsClock();
    WaitYield(0, duration);
    int64_t elapsed = MsClock() - start;
    EXPECT_GE(elapsed, duration);
    EXPECT_LT(elapsed, duration + 500);
  }
}

TEST(Pump, MsClockFollowsTheTickCount) {
  int64_t clock0 = MsClock();
  ULONGLONG tick0 = GetTickCount64();
  Sleep(200);
  int64_t clockDelta = MsClock() - clock0;
  int64_t tickDelta = static_cast<int64_t>(GetTickCount64() - tick0);
  EXPECT_NEAR(static_cast<double>(clockDelta), static_cast<double>(tickDelta), 40.0);
}

int handled = 0;
HANDLE signalOnMessage = nullptr;  // set by WM_USER + 6, so that a wait ends from a message
int paints = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_USER + 5:
      handled += static_cast<int>(wp);
      return 0;
    case WM_USER + 6:
      SetEvent(signalOnMessage);
      return 0;
    case WM_PAINT: {
      ++paints;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND ProbeWindow(DWORD style) {
  static ATOM cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OndrixPumpProbe";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  return CreateWindowA("OndrixPumpProbe", "probe", style, 20, 20, 200, 100, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

HWND CountingWindow() { return ProbeWindow(WS_OVERLAPPED); }

TEST(Pump, YieldXDispatchesEveryPendingMessage) {
  HWND hwnd = CountingWindow();
  ASSERT_NE(hwnd, nullptr);
  handled = 0;
  PostMessageA(hwnd, WM_USER + 5, 1, 0);
  PostMessageA(hwnd, WM_USER + 5, 10, 0);
  YieldX(0);
  EXPECT_EQ(handled, 11);
  DestroyWindow(hwnd);
}

TEST(Pump, QuitRequestSurvivesThePump) {
  HWND hwnd = CountingWindow();
  handled = 0;
  PostMessageA(hwnd, WM_USER + 5, 3, 0);
  PostQuitMessage(42);
  YieldX(0);
  WaitYield(0, 20);
  EXPECT_EQ(handled, 3);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 42u);
  DestroyWindow(hwnd);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(Pump, PumpPendingLooksAtTheQueueOncePerInterval) {
  HWND hwnd = CountingWindow();
  ASSERT_NE(hwnd, nullptr);
  Sleep(PumpIntervalMs + 5);
  PumpPending();  // a pass: the throttle's clock starts here
  handled = 0;
  PostMessageA(hwnd, WM_USER + 5, 1, 0);
  PumpPending();  // within the interval: the message waits
  EXPECT_EQ(handled, 0);
  Sleep(PumpIntervalMs + 5);
  PumpPending();
  EXPECT_EQ(handled, 1);
  DestroyWindow(hwnd);
}

// The waits end on their condition, dispatching what arrives meanwhile: the condition here is
// met only by a message, so a wait that did not pump would run into its limit.
TEST(Pump, WaitObjectYieldEndsWhenADispatchedMessageSignals) {
  HWND hwnd = CountingWindow();
  UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  signalOnMessage = event.get();
  PostMessageA(hwnd, WM_USER + 6, 0, 0);
  EXPECT_TRUE(WaitObjectYield(event.get(), 5000));
  EXPECT_TRUE(WaitObjectYield(event.get(), 0));  // already signalled: true without waiting
  signalOnMessage = nullptr;
  DestroyWindow(hwnd);
}

TEST(Pump, WaitObjectYieldGivesUp) {
  UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  int64_t start = MsClock();
  EXPECT_FALSE(WaitObjectYield(event.get(), 40));
  EXPECT_GE(MsClock() - start, 40);
  // Neither a missing handle nor one that cannot be waited on may hold the caller for ever.
  EXPECT_FALSE(WaitObjectYield(nullptr, -1));
  EXPECT_FALSE(WaitObjectYield(reinterpret_cast<HANDLE>(0x7ffc), -1));
}

TEST(Pump, WaitUntilYieldEndsOnItsCondition) {
  HWND hwnd = CountingWindow();
  handled = 0;
  PostMessageA(hwnd, WM_USER + 5, 2, 0);
  EXPECT_TRUE(WaitUntilYield([] { return handled == 2; }, 5000));
  int64_t start = MsClock();
  EXPECT_FALSE(WaitUntilYield([] { return false; }, 30));
  EXPECT_GE(MsClock() - start, 30);
  DestroyWindow(hwnd);
}

// An engine may end with 259, the code that also marks a running process: the wait asks the
// handle and returns.
TEST(Pump, WaitProcessReturnsForAProcessThatEndsWith259) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char command[] = "cmd.exe /c exit 259";
  ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &si, &pi));
  UniqueHandle process(pi.hProcess);
  CloseHandle(pi.hThread);
  WaitProcess(process.get());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.get(), &code));
  EXPECT_EQ(code, 259u);
  WaitProcess(nullptr);  // a start that failed: nothing to wait for
}

// The launch flow shows its window and waits until it has painted before the work starts;
// a hidden window is not painted and not waited for.
TEST(Pump, WaitPaintedPaintsAVisibleWindowAndPassesAHiddenOne) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    // No caption: Wine holds the hiding of a captioned window for seconds without a window
    // manager, and what is tested here is the paint.
    HWND hwnd = ProbeWindow(WS_POPUP | WS_BORDER);
    ASSERT_NE(hwnd, nullptr);
    HWND child = CreateWindowA("Static", "text", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, hwnd,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    paints = 0;
    if (visible) ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(WaitPainted(hwnd, 5000));
    EXPECT_EQ(paints > 0, visible);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    EXPECT_FALSE(visible && GetUpdateRect(child, nullptr, FALSE));
    DestroyWindow(hwnd);
    Drain();
  }
}

}  // namespace
