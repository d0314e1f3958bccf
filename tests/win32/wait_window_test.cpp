/*
 * Checks that WaitWhileWindow keeps waiting while a window of the given class, and of the given
 * title when one is given, still exists. It pumps messages while waiting, so the window's timer
 * can close it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "process/process_win32.h"
#include "util/pump_win32.h"

namespace {

constexpr char ClassName[] = "OndrixWaitWindowProbe";

// Destroys itself at its first timer tick, which only comes while someone pumps messages.
LRESULT CALLBACK SelfClosingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND SelfClosingWindow(const char* title, UINT afterMs) {
  static ATOM cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SelfClosingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ClassName;
    return RegisterClassA(&wc);
  }();
  // If registration fails there is no window to wait on.
  if (!cls) return nullptr;
  HWND hwnd = CreateWindowA(ClassName, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (hwnd) SetTimer(hwnd, 1, afterMs, nullptr);
  return hwnd;
}

TEST(WaitWhileWindow, ReturnsOnceTheWindowHasGone) {
  HWND hwnd = SelfClosingWindow("Engine dialog", 300);
  ASSERT_NE(hwnd, nullptr);
  int64_t start = MsClock();
  WaitWhileWindow(ClassName, "");
  int64_t waited = MsClock() - start;
  EXPECT_FALSE(IsWindow(hwnd));
  // The window closes on its 300 ms timer. The 250 ms floor allows for coarse timers, and the 3000
  // ms ceiling catches a wait that hangs.
  EXPECT_GE(waited, 250);
  EXPECT_LT(waited, 3000);
}

TEST(WaitWhileWindow, TitleMustMatchWhenGiven) {
  HWND hwnd = SelfClosingWindow("Engine dialog", 300);
  ASSERT_NE(hwnd, nullptr);
  int64_t start = MsClock();
  // A title that does not match means no wait at all, and the window stays open.
  WaitWhileWindow(ClassName, "Another title");
  EXPECT_LT(MsClock() - start, 200);
  EXPECT_TRUE(IsWindow(hwnd));
  WaitWhileWindow(ClassName, "Engine dialog");
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
