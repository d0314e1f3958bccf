#include "util/pump_win32.h"

#include <windows.h>

#include <exception>

#include "util/debug_log_win32.h"

namespace {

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

}  // namespace

void YieldX(unsigned milliseconds) {
  try {
    DispatchPending();
    Sleep(milliseconds);
  } catch (const std::exception& e) {
    ReportException("YieldX", "", e.what());
  } catch (...) {
    ReportException("YieldX", "", "unknown error");
  }
}

void YieldAtMostEvery(unsigned interval) {
  static int64_t last = 0;
  int64_t now = MsClock();
  if (now >= last && now - last < interval) return;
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
