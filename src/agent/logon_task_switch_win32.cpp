// The plain agent's "/REGISTER" and "/UNREGISTER": the installation registers the logon task
// that starts the agent, the uninstaller removes it. Either switch does only that.
#include <windows.h>

#include "agent/agent_hooks_win32.h"
#include "agent/logon_task.h"
#include "agent/logon_task_win32.h"
#include "package/own_file_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "util/command_line_win32.h"
#include "util/debug_log_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

// A file of the agent's is checked through the handle held on the running file since the
// start, so that nothing can be put at its path between the check and the registration; any
// other file (a test's) through a handle of its own.
bool IsSafeImageFile(const std::string& path) {
  if (IsOwnFilePath(path)) return OwnFile() != INVALID_HANDLE_VALUE &&
                                  IsSafeToContinueFile(OwnFile(), path);
  UniqueFileHandle file = OpenExisting(path, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       FILE_FLAG_OPEN_REPARSE_POINT);
  return file && IsSafeToContinueFile(file.get(), path);
}

}  // namespace

std::string RegisterAgentLogonTask(const std::string& agent, const std::string& taskName) {
  std::string refusal =
      LogonTaskRefusal(agent, ActiveLeadBytes(), {&IsSafeParentFolder, &IsSafeImageFile});
  if (!refusal.empty()) return "refused, " + refusal;
  return RegisterLogonTask(taskName, LogonTaskXml(agent));
}

namespace {

std::string RunRequest(bool doRegister, bool doUnregister, const std::string& taskName) {
  if (doRegister && doUnregister) return "/REGISTER and /UNREGISTER cannot be given together";
  if (taskName.empty()) return "the agent carries no identity to name its logon task by";
  // The running file's path: it cannot change while the file is held open without delete
  // sharing, as it is from the start.
  return doRegister ? RegisterAgentLogonTask(ExeFile(), taskName) : UnregisterLogonTask(taskName);
}

void Report(const std::string& line) {
  LogLine(line);
  ConsolePidLine(" " + line);
}

}  // namespace

bool RunLogonTaskSwitch(int& exitCode) {
  bool doRegister = HasSwitch("/REGISTER"), doUnregister = HasSwitch("/UNREGISTER");
  if (!doRegister && !doUnregister) return false;
  const char* what = doRegister && !doUnregister ? "Logon task registered: "
                                                 : "Logon task removed: ";
  std::string taskName = LogonTaskName(ProgramPackage().PackageToken(true));
  std::string error = RunRequest(doRegister, doUnregister, taskName);
  Report(error.empty() ? what + taskName : "Logon task not changed: " + error);
  exitCode = error.empty() ? 0 : 1;
  return true;
}
