/*
 * Starts real product.exe copies from separate folders and checks the process helpers against
 * them: finding a process by full path versus by bare file name, choosing a main window, posting
 * close and quit messages, killing, waiting for an end, and the pid lookup strategies. Each
 * product reports what it received in its record file, which the tests read through
 * TProduct::Value. The tasklist strategy runs a fake tool copied in as tasklist.exe; the
 * environment variables set before a call reach that child process and change its output, and each
 * test removes them again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "process/process_pid_win32.h"
#include "process/process_win32.h"
#include "process_fixture.h"
#include "util/pump_win32.h"
#include "util/sub.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// WaitFor predicate: true once the product has written a "close" line.
bool Closed(const void* product) {
  return !static_cast<const TProduct*>(product)->Value("close").empty();
}

TEST_F(ProcessTest, IsProcessRunningByNameAndPath) {
  TProduct& product = StartProduct("a", "--life-ms=20000");
  EXPECT_TRUE(IsProcessRunning(product.path));
  // Surrounding spaces and quotes are tolerated, and a bare name matches regardless of case.
  EXPECT_TRUE(IsProcessRunning("  \"" + product.path + "\" "));
  EXPECT_TRUE(IsProcessRunning("PRODUCT.EXE"));
  EXPECT_FALSE(IsProcessRunning("no_such_program.exe"));
  EXPECT_FALSE(IsProcessRunning(""));
  TerminateProcess(product.process.get(), 0);
  ASSERT_TRUE(product.WaitEnd(5000));
  EXPECT_FALSE(IsProcessRunning(product.path));
}

// The product makes two owned windows and a hidden owner titled "Owner"; the handle it records is
// that hidden owner, and both the full-path and the name-only lookup must return it.
TEST_F(ProcessTest, FindMainWindowPrefersTheHiddenOwner) {
  TProduct& product = StartProduct("a", "--owned=2 --owner-hidden --title=Owner");
  HWND main = product.MainHwnd();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_EQ(FindMainWindow(product.path, true), main);
  EXPECT_EQ(FindMainWindow(product.path, false), main);
}

// Copy "c" exists on disk but never runs, so a full-path lookup must find no window even though
// another product.exe runs.
TEST_F(ProcessTest, FindMainWindowByFullPathTellsTwoCopiesApart) {
  TProduct& a = StartProduct("a", "--title=First");
  TProduct& b = StartProduct("b", "--title=Second");
  std::string notRunning = CopyProgram("product.exe", "c", "product.exe");
  EXPECT_EQ(FindMainWindow(a.path, true), a.MainHwnd());
  EXPECT_EQ(FindMainWindow(b.path, true), b.MainHwnd());
  EXPECT_EQ(FindMainWindow(notRunning, true), nullptr);
  EXPECT_EQ(FindMainWindow("", true), nullptr);
  EXPECT_EQ(FindMainWindow("", false), nullptr);
}

// Only b gets the close, and it refuses, so it keeps running. The record holds the two message
// parameters: CloseProcessWindow's pair shows as "15,255", and PostProcessMessage's 7 and 9 reach
// a alone as "7,9", while b's record stays unchanged.
TEST_F(ProcessTest, CloseReachesOnlyTheWantedCopy) {
  TProduct& a = StartProduct("a", "");
  TProduct& b = StartProduct("b", "--refuse-close");
  EXPECT_TRUE(CloseProcessWindow(b.path, true, 0));
  ASSERT_TRUE(WaitFor(Closed, &b, 5000)) << b.Record();
  EXPECT_EQ(b.Value("close"), "15,255");
  EXPECT_TRUE(b.Running());  // it refused
  EXPECT_TRUE(PostProcessMessage(a.path, true, WM_CLOSE, 7, 9));
  ASSERT_TRUE(a.WaitEnd(5000)) << a.Record();
  EXPECT_EQ(a.Value("close"), "7,9");
  EXPECT_EQ(b.Value("close"), "15,255");
}

// Returning well under the 5000 ms limit shows the call ends when the program ends, not when the
// wait runs out.
TEST_F(ProcessTest, CloseWithWaitReturnsOnceTheProgramHasEnded) {
  TProduct& a = StartProduct("a", "");
  int64_t start = MsClock();
  EXPECT_TRUE(CloseProcessWindow(a.path, true, 5000));
  EXPECT_LT(MsClock() - start, 4000);
  EXPECT_TRUE(a.WaitEnd(1000));
  EXPECT_EQ(a.Value("close"), "15,255");
}

// A quit message ends the loop directly: the product records the quit and no close.
TEST_F(ProcessTest, QuitEndsTheMessageLoop) {
  TProduct& a = StartProduct("a", "");
  EXPECT_TRUE(QuitProcessWindow(a.path, true));
  ASSERT_TRUE(a.WaitEnd(5000)) << a.Record();
  EXPECT_EQ(a.Value("quit"), "15,255");
  EXPECT_EQ(a.Value("close"), "");
}

// With no window, every post fails, and the 200 ms pause gives a wrongly delivered message time to
// end the process.
TEST_F(ProcessTest, NothingToPostToWithoutAWindow) {
  TProduct& a = StartProduct("a", "--no-window");
  EXPECT_FALSE(CloseProcessWindow(a.path, true, 0));
  EXPECT_FALSE(QuitProcessWindow(a.path, false));
  EXPECT_FALSE(PostProcessMessage(a.path, false, WM_USER, 0, 0));
  Sleep(200);
  EXPECT_TRUE(a.Running());
  EXPECT_EQ(a.Value("close"), "");
}

// In full-path mode neither a copy that is not running, an empty string nor a bare name kills
// anything; a is killed only when asked by name.
TEST_F(ProcessTest, KillByFullPathSparesTheSameNameElsewhere) {
  TProduct& a = StartProduct("a", "");
  std::string notRunning = CopyProgram("product.exe", "c", "product.exe");
  EXPECT_FALSE(KillProcess(notRunning, true));
  EXPECT_FALSE(KillProcess("", true));
  EXPECT_FALSE(KillProcess("product.exe", true));  // a name is no full path
  Sleep(100);
  EXPECT_TRUE(a.Running());
  TProduct& b = StartProduct("b", "");
  EXPECT_TRUE(KillProcess(b.path, true));
  EXPECT_TRUE(b.WaitEnd(5000));
  EXPECT_TRUE(a.Running());
  EXPECT_TRUE(KillProcess("product.exe", false));
  EXPECT_TRUE(a.WaitEnd(5000));
}

// A limit of 0 still waits about one second: the elapsed time must lie between 1000 and 2500 ms
// while the product keeps running.
TEST_F(ProcessTest, WaitProcessEndGivesUpAfterASecond) {
  TProduct& a = StartProduct("a", "");
  int64_t start = MsClock();
  WaitProcessEnd(a.path, 0);
  int64_t waited = MsClock() - start;
  EXPECT_GE(waited, 1000);
  EXPECT_LT(waited, 2500);
  EXPECT_TRUE(a.Running());
}

TEST_F(ProcessTest, WaitProcessEndReturnsWhenTheProgramEnds) {
  TProduct& a = StartProduct("a", "--life-ms=400");
  int64_t start = MsClock();
  WaitProcessEnd(a.path, 10000);
  EXPECT_LT(MsClock() - start, 3000);
  EXPECT_TRUE(a.WaitEnd(1000));
}

// The full list holds "path=pid" items for both copies; the name list holds product.exe once
// however many copies run.
TEST_F(ProcessTest, ProcessListNamesBothCopiesByFullPath) {
  TProduct& a = StartProduct("a", "");
  TProduct& b = StartProduct("b", "");
  std::string full = ProcessList(true, true);
  EXPECT_TRUE(SUB::Contains(full, a.path + "=" + std::to_string(a.pid), true, true)) << full;
  EXPECT_TRUE(SUB::Contains(full, b.path + "=" + std::to_string(b.pid), true, true)) << full;
  std::string names = ProcessList(false, false);
  int copies = 0;
  for (int i = 0; i < SUB::Count(names); ++i) {
    copies += SameText(SUB::Item(names, i), "product.exe");
  }
  EXPECT_EQ(copies, 1) << names;  // one row per executable name
}

// All three strategies must name each copy by its full path and give 0 for the copy that is not
// running; by name, any running copy will do, while PidByModules in name mode finds nothing for a
// full path.
TEST_F(ProcessTest, StrategiesFindTheWantedCopy) {
  TProduct& a = StartProduct("a", "");
  TProduct& b = StartProduct("b", "");
  for (const TProduct* p : {&a, &b}) {
    EXPECT_EQ(PidByModules(p->path, true), p->pid) << p->path;
    EXPECT_EQ(PidByToolhelp(p->path, true), p->pid) << p->path;
    EXPECT_EQ(PidByList(p->path, true), p->pid) << p->path;
  }
  std::string notRunning = CopyProgram("product.exe", "c", "product.exe");
  EXPECT_EQ(PidByModules(notRunning, true), 0u);
  EXPECT_EQ(PidByToolhelp(notRunning, true), 0u);
  EXPECT_EQ(PidByList(notRunning, true), 0u);
  EXPECT_NE(PidByList(notRunning, false), 0u);  // by name: either copy
  EXPECT_NE(PidByToolhelp("product.exe", false), 0u);
  EXPECT_NE(PidByModules("product.exe", false), 0u);
  EXPECT_EQ(PidByModules(notRunning, false), 0u);  // a full path is no name
}

// A missing tool, or one made to print nothing through ONDRIX_TASKLIST_EMPTY, still gives the
// right pid through the module walk.
TEST_F(ProcessTest, TasklistStrategy) {
  TProduct& a = StartProduct("a", "");
  TProduct& b = StartProduct("b", "");
  std::string tool = CopyProgram("fake_tasklist.exe", "tool", "tasklist.exe");
  EXPECT_EQ(PidByTasklist(b.path, true, tool, 15000), b.pid);
  EXPECT_EQ(PidByTasklist(a.path, true, tool, 15000), a.pid);
  uint32_t byName = PidByTasklist("product.exe", false, tool, 15000);
  EXPECT_TRUE(byName == a.pid || byName == b.pid) << byName;
  std::string notRunning = CopyProgram("product.exe", "c", "product.exe");
  EXPECT_EQ(PidByTasklist(notRunning, true, tool, 15000), 0u);
  EXPECT_EQ(PidByTasklist("", false, tool, 15000), 0u);
  // No output: the module walk answers instead.
  EXPECT_EQ(PidByTasklist(b.path, true, root_ + "\\missing\\tasklist.exe", 15000), b.pid);
  SetEnvironmentVariableA("ONDRIX_TASKLIST_EMPTY", "1");
  EXPECT_EQ(PidByTasklist(a.path, true, tool, 15000), a.pid);
  SetEnvironmentVariableA("ONDRIX_TASKLIST_EMPTY", nullptr);
}

// The fake tool is told to hang for 30 s; with a 500 ms limit the call must come back within 5 s
// and still find the pid.
TEST_F(ProcessTest, TasklistThatHangsIsEnded) {
  TProduct& a = StartProduct("a", "");
  std::string tool = CopyProgram("fake_tasklist.exe", "tool", "tasklist.exe");
  SetEnvironmentVariableA("ONDRIX_TASKLIST_HANG_MS", "30000");
  int64_t start = MsClock();
  uint32_t pid = PidByTasklist(a.path, true, tool, 500);
  int64_t took = MsClock() - start;
  SetEnvironmentVariableA("ONDRIX_TASKLIST_HANG_MS", nullptr);
  EXPECT_EQ(pid, a.pid);  // found by the module walk
  EXPECT_LT(took, 5000);
}

// A list cut short at the time limit names only the first process: the product is missing
// from it, and only the module walk can tell that it runs.
TEST_F(ProcessTest, TasklistCutShortByTheLimitFallsBackToTheModuleWalk) {
  // ONDRIX_TASKLIST_STALL_MS makes the fake tool stall after its first row, so the 500 ms limit
  // cuts the list short.
  TProduct& a = StartProduct("a", "");
  std::string tool = CopyProgram("fake_tasklist.exe", "tool", "tasklist.exe");
  SetEnvironmentVariableA("ONDRIX_TASKLIST_STALL_MS", "30000");
  int64_t start = MsClock();
  uint32_t pid = PidByTasklist(a.path, true, tool, 500);
  int64_t took = MsClock() - start;
  SetEnvironmentVariableA("ONDRIX_TASKLIST_STALL_MS", nullptr);
  EXPECT_EQ(pid, a.pid);
  EXPECT_LT(took, 5000);
}

}  // namespace
