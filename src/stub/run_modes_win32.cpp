// Run-mode decision: plain agent, agent copy, CD relaunch or setup stub.
#include "stub/run_modes_win32.h"

#include <windows.h>

#include "agent/agent_hooks_win32.h"
#include "agent/update_cycle_win32.h"
#include "package/package_reader.h"
#include "util/command_line_win32.h"
#include "stub/delete_myself_win32.h"
#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/run_modes.h"
#include "stub/span_relaunch_win32.h"
#include "stub/status_window_win32.h"
#include "stub/update_installer_win32.h"
#include "stub/workspace_win32.h"
#include "util/debug_log_win32.h"
#include "util/instance_lock_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

bool TopLevelWindowOfClass(const std::string& className) {
  return FindWindowA(className.c_str(), nullptr) != nullptr;
}

std::string ExeName() { return ExtractFileName(ExeFile()); }

void RunBranch(bool copyWindowExisted) {
  if (ThisIs_Plain_AutoUpdate_Exe()) {
    CreateAndRun_X_Exe(copyWindowExisted);
  } else if (ThisIs_X_AutoUpdate_Exe()) {
    ApplyTransientSwitch();
    LogLine("CheckTestMode");
    CheckTestMode(true);
    SetUpdateInstaller(&InstallUpdate);
    LogLine("WinMain");
    StatusWinMain();
    LogLine("DeleteMySelf");
    DeleteMySelf(false, false);
  } else if (SpanRelaunchNeeded()) {
    SpanRelaunch();
  } else if (ProgramPackage().SpanCd() && !IsSpanCopy()) {
    // At a copy's place but not proven one: nothing of the package is run from there.
    ConsolePidLine(" Not the copy of a first instance: nothing is run");
    SetProcessExitCode(ExitSetupFailed);
  } else {
    StatusWinMain();
    if (IsSpanCopy()) DeleteMySelf(true, false);
  }
}

}  // namespace

// A copy's window counts only with the copy's lock: a program that registers the class must not
// silence the agent.
bool X_ExeIsRunning() {
  const std::string copyClass = AgentCopyClassName(ProgramPackage().AgentFileName());
  return OtherInstanceRuns(TopLevelWindowOfClass(copyClass), PeekInstanceLock(copyClass));
}

bool ThisIs_Plain_AutoUpdate_Exe() {
  return IsAgentProgram() && IsPlainAgentName(ExeName(), ProgramPackage().AgentFileName());
}

bool ThisIs_X_AutoUpdate_Exe() {
  return IsAgentProgram() && IsAgentCopyName(ExeName(), ProgramPackage().AgentFileName());
}

// A level the switches set only counts in a proven span copy; anywhere else the level is 1.
// A file where a first instance puts its copy never makes another copy: one that cannot prove
// its folder (planted there, or started with a handle that is not its first instance's) would
// otherwise relaunch itself again and again, each time into a new workspace.
bool SpanRelaunchNeeded() {
  return ProgramPackage().SpanCd() && !IsSpanCopy() && !IsSpanCopyPlace(ExeFile(), TempDir(true));
}

// Decided once: the proof holds the copy's folder as its workspace for the rest of the run.
bool IsSpanCopy() {
  static const bool verified = [] {
    const bool levelTwo = SwitchInt("/SpanCdLvl=", 1) == 2;
    const bool place = IsSpanCopyPlace(ExeFile(), TempDir(true));
    const bool result = SpanSwitchesCount(levelTwo, place, levelTwo && place && HoldSpanCopyFolder());
    if (levelTwo && !result) ConsolePidLine(" Not a relaunched copy: the span switches are ignored");
    return result;
  }();
  return verified;
}

void DoRunStubWin() {
  LogLine("DoRunStubWin() --- Start");
  SetStubClassName(StubClassNameFor(IsAgentProgram(), ExeFile()));
  bool copyWindowExisted = X_ExeIsRunning();
  LogLine("X_ExeIsRunning=" + BoolText(copyWindowExisted));
  LogLine("ThisIs_Plain_AutoUpdate_Exe=" + BoolText(ThisIs_Plain_AutoUpdate_Exe()));
  LogLine("ThisIs_X_AutoUpdate_Exe=" + BoolText(ThisIs_X_AutoUpdate_Exe()));
  // The installation's and the uninstaller's request is all such a start does: no copy is
  // made, nothing is passed on, whether or not another instance runs.
  int exitCode = 0;
  if (ThisIs_Plain_AutoUpdate_Exe() && RunLogonTaskSwitch(exitCode)) {
    SetProcessExitCode(exitCode);
    LogLine("DoRunStubWin() --- End");
    return;
  }
  // Taken by every start (after the copy's lock was looked at: a copy would otherwise find its
  // own), so that a later start finds it.
  const TLockState lock = TakeInstanceLock(StubClassName());
  if (!OtherInstanceRuns(TopLevelWindowOfClass(StubClassName()), lock))
    RunBranch(copyWindowExisted);
  if (ThisIs_Plain_AutoUpdate_Exe()) HandleParamOK(copyWindowExisted);
  LogLine("DoRunStubWin() --- End");
}
