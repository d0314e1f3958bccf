// Process start and exit sequence.
#include "stub/entry_win32.h"

#include "package/own_file_win32.h"
#include "package/package_reader.h"
#include "util/command_line_win32.h"
#include "stub/process_state_win32.h"
#include "stub/run_modes_win32.h"
#include "util/debug_log_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

// Order matters here. The file is pinned before OpenProgramPackage reads it. The agent flag is set
// from the package before anything tests it. The package is freed only after DoRunStubWin has
// returned.
int RunStubProcess() {
  std::string commandLine = RawCommandLine();
  std::string exe = ExeFile();
  // Before anything reads it: from here on nobody can rename, replace or change the file.
  PinOwnFile(exe);
  ConsolePidLine(" ==== STUB START ====> " + commandLine + "<");
  OpenProgramPackage(exe);
  SetIsAgentProgram(ProgramPackage().IsAgent());
  // This reads the flag set on the line above, so the two calls cannot be swapped.
  SetAgentLogEnabled(IsAgentProgram() && ProgramPackage().AgentLog());
  if (ThisIs_X_AutoUpdate_Exe()) SetLogIndent(" X ");
  LogLine("");
  LogLine("");
  LogLine("=== START === " + exe);
  LogLine("CommandLine=" + commandLine);
  LogLine("Agent Version=" + GetExeVersion());
  ConsolePidLine(" ==== ThisIs_AutoUpdateProg=" + BoolText(IsAgentProgram()));
  DoRunStubWin();
  FreeProgramPackage();
  ConsolePidLine(" ==== STUB END ====> " + commandLine + "<");
  ConsoleLine("");
  LogLine("=== EXIT === " + exe);
  LogLine("");
  // Returns the code the run modes last stored through SetProcessExitCode, or 0 when none was
  // stored.
  return ProcessExitCode();
}
