#pragma once
// Tests that show one of our modal windows for real act on it from inside its own message loop:
// a thread timer of the test thread finds the window by class and runs an action on it, so no
// second thread and no person is needed. Beside it, the few reads the tests make of a window.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace window_robot {

// The first visible window of the class among the windows of the calling thread, or null.
HWND ThreadWindowOfClass(const char* className);

std::string WindowText(HWND window);
HWND TextControl(HWND window);  // the rich edit child
HWND FirstButton(HWND window);
std::vector<HWND> Buttons(HWND window);
// What a box shows: the text of its rich edit child, or its own text without one.
std::string ShownText(HWND window);
RECT RectInParent(HWND child, HWND parent);
SIZE ClientSize(HWND window);
// Vertically, what point sizes are scaled by; read here rather than through the code under
// test so that the sizes a test expects are worked out on their own.
int ScreenPixelsPerInch();

// Runs the action on the first window of the class that appears while the robot lives, or on
// each new one. A window still open after safetyMs (0: never) that the robot is not going to
// act on is destroyed, so that a test whose code under test misbehaves still ends.
class WindowRobot {
public:
  using Action = std::function<void(HWND window)>;
  enum class Acts { Once, OnEachWindow };
  WindowRobot(const char* className, Action action, DWORD safetyMs = 0, Acts acts = Acts::Once);
  ~WindowRobot();
  WindowRobot(const WindowRobot&) = delete;
  WindowRobot& operator=(const WindowRobot&) = delete;
  bool Acted() const { return !actedOn_.empty(); }

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);
  void OnTick();
  bool WillActOn(HWND window) const;

  std::string className_;
  Action action_;
  DWORD safetyMs_ = 0;
  Acts acts_ = Acts::Once;
  DWORD start_ = 0;
  UINT_PTR timer_ = 0;
  std::vector<HWND> actedOn_;
};

}  // namespace window_robot
