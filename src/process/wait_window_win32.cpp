/*
 * Polls FindWindowA every 100 ms, yielding between looks, until the window is gone; there is no
 * timeout.
 */
#include "process/wait_window_win32.h"

#include <windows.h>

#include "util/pump_win32.h"

void WaitWhileWindow(const std::string& className, const std::string& title) {
  const char* wantedTitle = title.empty() ? nullptr : title.c_str();
  while (FindWindowA(className.c_str(), wantedTitle)) {
    YieldX(0);
    Sleep(100);
  }
}
