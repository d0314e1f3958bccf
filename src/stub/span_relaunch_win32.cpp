// Relaunch of a CD-spanned package from the local disk.
#include "stub/span_relaunch_win32.h"

#include <windows.h>

#include "package/own_file_win32.h"
#include "util/command_line_win32.h"
#include "util/start_hidden_win32.h"
#include "util/switches.h"
#include "stub/workspace_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

void SpanRelaunch() {
  std::string exe = ExeFile();
  const std::string workspace = WorkspaceDir();
  if (workspace.empty()) return;
  // The copy goes into the new workspace, and there it finds the folder to use as its own.
  std::string copy = workspace + "\\Y_" + ExtractFileName(exe);
  // Copied from the pinned own file, created new inside the held workspace.
  if (!CopyOwnFileTo(copy, true)) return;
  // The copy's path is quoted: the temporary folder may hold blanks, and an unquoted path
  // would let the system try shorter names first.
  // The copy inherits the handle that holds the workspace: a handle only its first instance
  // can give it, which proves the folder it runs from is the one made here.
  HANDLE hold = WorkspaceHandle();
  if (!SetHandleInformation(hold, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return;
  StartHidden("\"" + copy + "\" " +
                  SpanRelaunchParameters(CommandTail(), exe, reinterpret_cast<uintptr_t>(hold)),
              "", true);
  SetHandleInformation(hold, HANDLE_FLAG_INHERIT, 0);
}
