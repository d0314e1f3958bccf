#include "stub/fatal_win32.h"

#include <windows.h>

#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/workspace_win32.h"
#include "util/debug_log_win32.h"

void FatalExit(const char* why) {
  // The clean-up itself allocates: should that fail too, the process ends at once, still failed.
  static bool entered = false;
  if (entered) ExitProcess(ExitSetupFailed);
  entered = true;
  SetProcessExitCode(ExitSetupFailed);
  ConsolePidLine(std::string(" Setup ended by an error: ") + why);
  DeleteWorkspace();
  ExitProcess(ExitSetupFailed);
}
