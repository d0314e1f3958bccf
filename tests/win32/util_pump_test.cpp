#include <gtest/gtest.h>
#include <windows.h>

#include "util/pump_win32.h"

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

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 5) {
    handled += static_cast<int>(wp);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND CountingWindow() {
  static ATOM cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OndrixPumpProbe";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  return CreateWindowA("OndrixPumpProbe", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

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

}  // namespace
