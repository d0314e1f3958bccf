// The end of a setup run when its flow fails in a way nobody checks for: the run must still end,
// failed, and tidy.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/setup_tick_win32.h"
#include "stub/workspace_win32.h"
#include "util/files_win32.h"

namespace {

std::string workspaceSeen;

// The workspace with a file in it, made again for every case (the path is kept per process).
void MakeWorkspace() {
  workspaceSeen = WorkspaceDir();
  if (ForceDirectories(workspaceSeen) &&
      WriteFileData(workspaceSeen + "\\engine.exe", "x", 0, false))
    return;
  workspaceSeen.clear();  // the case fails: nothing to see removed
}

// Every flow makes the workspace first, as the real ones do, then fails its own way.
void FlowOutOfMemory(HWND) {
  MakeWorkspace();
  throw std::bad_alloc();
}
void FlowRuntimeError(HWND) {
  MakeWorkspace();
  throw std::runtime_error("disk on fire");
}
void FlowThrowsAnything(HWND) {
  MakeWorkspace();
  throw 42;
}
void FlowSucceeds(HWND) { MakeWorkspace(); }

bool QuitPosted() {
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) quit = true;
  return quit;
}

TEST(FinishSetupFlow, AnEscapingErrorEndsTheRunFailedAndTidy) {
  struct Case {
    const char* name;
    SetupFlow flow;
    int exitCode;
  };
  const Case cases[] = {
      {"out of memory", FlowOutOfMemory, ExitSetupFailed},
      {"runtime error", FlowRuntimeError, ExitSetupFailed},
      {"not an exception class", FlowThrowsAnything, ExitSetupFailed},
      {"no error", FlowSucceeds, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitPosted();  // start with an empty queue
    SetProcessExitCode(0);
    workspaceSeen.clear();
    FinishSetupFlow(nullptr, c.flow);
    EXPECT_EQ(ProcessExitCode(), c.exitCode);
    EXPECT_TRUE(QuitPosted());
    ASSERT_FALSE(workspaceSeen.empty());
    EXPECT_FALSE(DirectoryExists(workspaceSeen));
  }
  SetProcessExitCode(0);
}

}  // namespace
