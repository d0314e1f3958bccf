// The main window of the process that runs a program file, and waiting for a window to go.
#include <windows.h>

#include <memory>

#include "process/main_window_choice.h"
#include "process/process_pid_win32.h"
#include "process/process_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"

namespace {

uint32_t MainWindowPid(const std::string& path, bool fullPathOnly) {
  // Which lookup finds the process depends on the system version, checked from the newest down.
  if (IsNT62OrLater()) return PidByTasklist(path, fullPathOnly);
  if (IsWinNT()) return PidByModules(path, fullPathOnly);
  return PidByToolhelp(path, fullPathOnly);
}

// Adapts GetWindow's owner link to OwnerLookup; the context is not used.
uintptr_t OwnerOf(uintptr_t window, void*) {
  return reinterpret_cast<uintptr_t>(GetWindow(reinterpret_cast<HWND>(window), GW_OWNER));
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  TAnalizer& analizer = *reinterpret_cast<TAnalizer*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Windows of other processes are skipped with TRUE so the enumeration goes on.
  if (pid != analizer.Pid()) return TRUE;
  uintptr_t handle = reinterpret_cast<uintptr_t>(window);
  // When Add returns false because the table is full, the enumeration ends.
  return analizer.Add(handle, TopOwner(handle, OwnerOf, nullptr),
                      GetWindowTextLengthA(window) > 0, IsWindowVisible(window) != 0);
}

}  // namespace

HWND FindMainWindow(const std::string& path, bool fullPathOnly) {
  uint32_t pid = MainWindowPid(path, fullPathOnly);
  // When no process is found, the result is null and no windows are enumerated.
  if (pid == 0) return nullptr;
  auto analizer = std::make_unique<TAnalizer>(pid);  // some 24 KB: kept off the stack
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(analizer.get()));
  analizer->Score();
  // The result is null when no stored window scored above 0, as when the process has no top-level
  // window.
  return reinterpret_cast<HWND>(analizer->MainWindow());
}

void WaitWhileWindow(const std::string& className, const std::string& title) {
  const char* wantedTitle = title.empty() ? nullptr : title.c_str();
  // A null title matches any title. The loop checks every 100 ms with no time limit.
  while (FindWindowA(className.c_str(), wantedTitle)) {
    YieldX(0);
    Sleep(100);
  }
}
