/*
 * Implements the window helpers and the robot declared in the header. Each robot adds itself to a
 * shared list and starts a 50 ms thread timer. The static callback finds the robot by its timer
 * id, and OnTick looks for a visible window of the robot's class among the thread's windows. It
 * runs the action on the first such window or on each new one, and once the safety time has passed
 * it destroys a window it will not act on. The destructor kills the timer and removes the robot
 * from the list.
 */
#include "window_robot.h"

#include <algorithm>
#include <utility>

namespace window_robot {

namespace {

struct ClassSearch {
  const char* className;
  HWND found;
};

BOOL CALLBACK FindOfClass(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<ClassSearch*>(param);
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  // A class name longer than 63 characters is cut short here and so never matches. Returning FALSE
  // stops the enumeration at the first hit.
  if (lstrcmpA(cls, search->className) != 0 || !IsWindowVisible(hwnd)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// Several robots may live at once (a box robot beside a window robot); the timer finds its own.
std::vector<WindowRobot*>& LiveRobots() {
  static std::vector<WindowRobot*> robots;
  return robots;
}

}  // namespace

HWND ThreadWindowOfClass(const char* className) {
  ClassSearch search{className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &FindOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowText(HWND window) {
  // The extra character makes room for the terminator GetWindowTextA writes; the string is then
  // cut to the count it returns.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  const int n = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return text;
}

HWND TextControl(HWND window) { return FindWindowExA(window, nullptr, "RICHEDIT", nullptr); }

HWND FirstButton(HWND window) { return FindWindowExA(window, nullptr, "Button", nullptr); }

std::vector<HWND> Buttons(HWND window) {
  std::vector<HWND> out;
  for (HWND b = FirstButton(window); b; b = FindWindowExA(window, b, "Button", nullptr))
    out.push_back(b);
  return out;
}

std::string ShownText(HWND window) {
  HWND edit = TextControl(window);
  return WindowText(edit ? edit : window);
}

RECT RectInParent(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  // Maps both corners, top-left and bottom-right, from screen coordinates to the parent's client
  // coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi;
}

// ---- WindowRobot ------------------------------------------------------------------------------

WindowRobot::WindowRobot(const char* className, Action action, DWORD safetyMs, Acts acts)
    : className_(className), action_(std::move(action)), safetyMs_(safetyMs), acts_(acts) {
  start_ = GetTickCount();
  LiveRobots().push_back(this);
  // With a null window, SetTimer returns a fresh id, and Tick uses that id to find this robot.
  timer_ = SetTimer(nullptr, 0, 50, &WindowRobot::Tick);
}

WindowRobot::~WindowRobot() {
  KillTimer(nullptr, timer_);
  auto& robots = LiveRobots();
  robots.erase(std::remove(robots.begin(), robots.end(), this), robots.end());
}

void CALLBACK WindowRobot::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  for (WindowRobot* robot : LiveRobots()) {
    if (robot->timer_ != timer) continue;
    robot->OnTick();
    return;
  }
}

bool WindowRobot::WillActOn(HWND window) const {
  if (acts_ == Acts::Once) return actedOn_.empty();
  return std::find(actedOn_.begin(), actedOn_.end(), window) == actedOn_.end();
}

void WindowRobot::OnTick() {
  HWND window = ThreadWindowOfClass(className_.c_str());
  if (!window) return;
  if (!WillActOn(window)) {
    // The unsigned subtraction stays correct even when the tick count wraps around.
    if (safetyMs_ && GetTickCount() - start_ > safetyMs_) DestroyWindow(window);
    return;
  }
  // Recorded before the action runs: an action that pumps messages must not be run again.
  actedOn_.push_back(window);
  action_(window);
}

}  // namespace window_robot
