// Asking a program to close, ending it, and waiting for its end.
#include <windows.h>

#include "process/path_match.h"
#include "process/process_pid_win32.h"
#include "process/process_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

constexpr WPARAM CloseWParam = 15;
constexpr LPARAM CloseLParam = 255;

}  // namespace

bool IsProcessRunning(const std::string& path) {
  std::string clean = CleanProgramPath(path);
  // On NT the ProcessList search by file name, elsewhere the Tool Help snapshot; either gives 0
  // when nothing matches.
  return (IsWinNT() ? PidByList(clean, false) : PidByToolhelp(clean, false)) != 0;
}

namespace {

uint32_t PidAt(const std::string& path) {
  std::string clean = CleanProgramPath(path);
  // true as nameOff, so the full image path decides: the module walk on NT, the snapshot
  // elsewhere.
  return IsWinNT() ? PidByModules(clean, true) : PidByToolhelp(clean, true);
}

void WaitWhileRunning(const std::string& path, uint32_t timeoutMs,
                      bool (*running)(const std::string&)) {
  std::string clean = CleanProgramPath(path);
  // A timeout of 0 becomes 1000 ms.
  int64_t end = MsClock() + (timeoutMs == 0 ? 1000 : timeoutMs);
  // The check precedes each wait, so a program already gone returns at once. For example,
  // timeoutMs 250 checks at about 0, 100 and 200 ms and gives up after the third 100 ms wait.
  do {
    if (!running(clean)) return;
    WaitYield(0, 100);
  } while (MsClock() < end);
}

}  // namespace

void WaitProcessEnd(const std::string& path, uint32_t timeoutMs) {
  WaitWhileRunning(path, timeoutMs, IsProcessRunning);
}

bool IsProgramRunningAt(const std::string& path) { return PidAt(path) != 0; }

void WaitProgramEndAt(const std::string& path, uint32_t timeoutMs) {
  WaitWhileRunning(path, timeoutMs, IsProgramRunningAt);
}

bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  HWND window = FindMainWindow(path, fullPathOnly);
  // No window found means false, and nothing is posted.
  return window && PostMessageA(window, message, wParam, lParam);
}

bool CloseProcessWindow(const std::string& path, bool fullPathOnly, uint32_t waitMs) {
  bool posted = PostProcessMessage(path, fullPathOnly, WM_CLOSE, CloseWParam, CloseLParam);
  // The wait follows even a failed post, and it is by file name (IsProcessRunning) even with
  // fullPathOnly. The result reports only the post.
  if (waitMs > 0) WaitProcessEnd(path, waitMs);
  return posted;
}

bool QuitProcessWindow(const std::string& path, bool fullPathOnly) {
  return PostProcessMessage(path, fullPathOnly, WM_QUIT, CloseWParam, CloseLParam);
}

bool KillProcess(const std::string& path, bool fullPathOnly) {
  // fullPathOnly goes through the full image path, as PidAt does. Otherwise it matches by file
  // name, as IsProcessRunning does.
  uint32_t pid = fullPathOnly ? PidAt(path)
                 : IsWinNT()  ? PidByList(path, false)
                              : PidByToolhelp(path, false);
  if (pid == 0) return false;
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  // Ends the process with exit code 0. The result is false when it cannot be opened for
  // termination.
  return process && TerminateProcess(process.get(), 0);
}
