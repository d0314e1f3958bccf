// The robot the window tests rely on: that it acts as often as asked, that robots alive at once
// each serve their own class, and that its safety time ends a window it will not act on.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "window_robot.h"

namespace {

using window_robot::ThreadWindowOfClass;
using window_robot::WindowRobot;

constexpr const char* ClassA = "OxRobotTestA";
constexpr const char* ClassB = "OxRobotTestB";

HWND MakeWindow(const char* className, bool visible = true) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);  // fails harmlessly once the class is there
  // Layered without its attributes set, it counts as visible but is never mapped on the X
  // display, so that Wine does not spend two seconds on each destroy.
  return CreateWindowExA(WS_EX_LAYERED, className, "", WS_POPUP | (visible ? WS_VISIBLE : 0),
                         0, 0, 20, 20, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Pumps this thread's messages (the robots' timers) until the condition holds or ms pass.
bool PumpUntil(const std::function<bool()>& condition, DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

TEST(WindowRobotWin32, ActsOnceOrOnEachNewWindow) {
  struct Case {
    WindowRobot::Acts acts;
    int expectedActions;
  } cases[] = {{WindowRobot::Acts::Once, 1}, {WindowRobot::Acts::OnEachWindow, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedActions);
    int actions = 0;
    WindowRobot robot(ClassA, [&](HWND window) { ++actions, DestroyWindow(window); }, 0, c.acts);
    for (int i = 0; i < 2; ++i) {
      HWND window = MakeWindow(ClassA);
      ASSERT_TRUE(window);
      const bool gone = PumpUntil([&] { return !IsWindow(window); }, 400);
      EXPECT_EQ(gone, i < c.expectedActions);
      DestroyWindow(window);
    }
    EXPECT_EQ(actions, c.expectedActions);
    EXPECT_TRUE(robot.Acted());
  }
}

TEST(WindowRobotWin32, RobotsAliveAtOnceServeTheirOwnClassAndHiddenWindowsAreLeft) {
  HWND a = MakeWindow(ClassA), b = MakeWindow(ClassB);
  HWND hidden = MakeWindow(ClassB, false);  // made last, it comes first in the thread's list
  ASSERT_TRUE(hidden && a && b);
  EXPECT_EQ(ThreadWindowOfClass(ClassB), b);
  HWND seenA = nullptr, seenB = nullptr;
  WindowRobot robotA(ClassA, [&](HWND window) { seenA = window; });
  WindowRobot robotB(ClassB, [&](HWND window) { seenB = window; });
  EXPECT_TRUE(PumpUntil([&] { return seenA && seenB; }, 2000));
  EXPECT_EQ(seenA, a);
  EXPECT_EQ(seenB, b);
  for (HWND window : {hidden, a, b}) DestroyWindow(window);
  EXPECT_EQ(ThreadWindowOfClass(ClassA), nullptr);
}

TEST(WindowRobotWin32, SafetyTimeEndsAWindowLeftOpenAndOnlyThen) {
  for (DWORD safetyMs : {DWORD(0), DWORD(200)}) {
    SCOPED_TRACE(safetyMs);
    HWND window = MakeWindow(ClassA);
    ASSERT_TRUE(window);
    WindowRobot robot(ClassA, [](HWND) {}, safetyMs);
    const bool gone = PumpUntil([&] { return !IsWindow(window); }, 500);
    EXPECT_TRUE(robot.Acted());
    EXPECT_EQ(gone, safetyMs != 0);
    DestroyWindow(window);
  }
}

}  // namespace
