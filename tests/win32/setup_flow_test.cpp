// The end of a setup run, and of one that cannot go on (out of memory, or an error the C++
// library could only throw): the run must still end, failed, and tidy.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "stub/launch_win32.h"
#include "stub/process_state_win32.h"
#include "stub/setup_tick_win32.h"
#include "stub/workspace_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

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

// The flow makes the workspace first, as the real ones do.
void FlowSucceeds(HWND) { MakeWorkspace(); }

bool QuitPosted() {
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) quit = true;
  return quit;
}

TEST(FinishSetupFlow, EndsTheRunAndRemovesTheWorkspace) {
  QuitPosted();  // start with an empty queue
  SetProcessExitCode(0);
  workspaceSeen.clear();
  FinishSetupFlow(nullptr, FlowSucceeds);
  EXPECT_EQ(ProcessExitCode(), 0);
  EXPECT_TRUE(QuitPosted());
  ASSERT_FALSE(workspaceSeen.empty());
  EXPECT_FALSE(DirectoryExists(workspaceSeen));
}

// Runs the fatal probe with option; its exit code, and the workspace it made in seen.
DWORD RunFatalProbe(const std::string& option, std::string& seen) {
  std::string out = TempDir(true) + "fatal_probe_" + IntToStr(GetCurrentProcessId()) + ".txt";
  DeleteFileA(out.c_str());
  std::string line = "\"" + ExeDir(true) + "fatal_probe.exe\" --out=\"" + out + "\" " + option;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return DWORD(-1);
  CloseHandle(pi.hThread);
  UniqueHandle process(pi.hProcess);
  WaitForSingleObject(process.get(), 30000);
  DWORD code = DWORD(-1);
  GetExitCodeProcess(process.get(), &code);
  seen = ReadFilePart(out, 4096, false, 0);
  DeleteFileA(out.c_str());
  return code;
}

TEST(FatalExit, ARunThatCannotGoOnEndsFailedAndTidy) {
  for (const char* option : {"--memory", "--library"}) {
    SCOPED_TRACE(option);
    std::string seen;
    EXPECT_EQ(RunFatalProbe(option, seen), DWORD(ExitSetupFailed));
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(DirectoryExists(seen));
  }
  std::string seen;
  EXPECT_EQ(RunFatalProbe("", seen), 0u);  // the probe itself ends well without either
  EXPECT_TRUE(DirectoryExists(seen));
  DeleteTree(seen, false);
}

}  // namespace
