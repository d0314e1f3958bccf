#include "util/pump_win32.h"

#include <windows.h>

#include <exception>

#include "util/debug_log_win32.h"
#include "util/function_ref.h"

namespace {

// How long a condition wait sleeps between looks when no message arrives.
constexpr DWORD ConditionPollMs = 2;

void DispatchPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to consume: the loop that owns the quit request must still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Sleeps until `object` is signalled, a message arrives or `ms` pass; then dispatches what is
// pending. Answers what the wait returned.
DWORD WaitOnce(HANDLE object, DWORD ms) {
  DWORD count = object ? 1 : 0;
  DWORD got = MsgWaitForMultipleObjects(count, object ? &object : nullptr, FALSE, ms,
                                        QS_ALLINPUT);
  YieldX(0);
  return got;
}

DWORD Remaining(int64_t end, int64_t limitMs, DWORD most) {
  if (limitMs < 0) return most;
  int64_t left = end - MsClock();
  if (left <= 0) return 0;
  return left < int64_t(most) ? DWORD(left) : most;
}

BOOL CALLBACK FindUnpainted(HWND child, LPARAM found) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

bool Painted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(window, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

}  // namespace

void YieldX(unsigned milliseconds) {
  DispatchPending();
  Sleep(milliseconds);
}

void PumpPending() {
  static int64_t last = 0;
  int64_t now = MsClock();
  if (now >= last && now - last < PumpIntervalMs) return;
  last = now;
  YieldX(0);
}

unsigned WaitYieldInterval(unsigned interval, int64_t duration) {
  if (interval != 0) return interval;
  int64_t automatic = duration / 10;
  if (automatic < 1) return 1;
  if (automatic > 25) return 25;
  return static_cast<unsigned>(automatic);
}

void WaitYield(unsigned interval, int64_t duration) {
  unsigned step = WaitYieldInterval(interval, duration);
  int64_t end = MsClock() + duration;
  do {
    YieldX(step);
  } while (MsClock() < end);
}

bool WaitObjectYield(void* object, int64_t limitMs) {
  if (!object) return false;
  int64_t end = MsClock() + limitMs;
  for (;;) {
    DWORD ms = Remaining(end, limitMs, INFINITE - 1);
    DWORD got = WaitOnce(object, ms);
    if (got == WAIT_OBJECT_0) return true;
    if (got == WAIT_FAILED || ms == 0) return false;  // not a handle one can wait on, or time up
  }
}

bool WaitUntilYield(FunctionRef<bool()> done, int64_t limitMs) {
  int64_t end = MsClock() + limitMs;
  for (;;) {
    if (done()) return true;
    DWORD ms = Remaining(end, limitMs, ConditionPollMs);
    if (ms == 0) return false;
    WaitOnce(nullptr, ms);
  }
}

bool WaitPainted(void* window, int64_t limitMs) {
  HWND hwnd = static_cast<HWND>(window);
  if (!hwnd || !IsWindowVisible(hwnd)) return true;
  YieldX(0);  // show and size messages first, so that what is painted is the final frame
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return WaitUntilYield([hwnd] { return Painted(hwnd); }, limitMs);
}

int64_t MsClock() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : int64_t{0};
  }();
  if (frequency == 0) return static_cast<int64_t>(GetTickCount64());
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Split so that the multiplication by 1000 cannot overflow on long uptimes.
  return now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
}
