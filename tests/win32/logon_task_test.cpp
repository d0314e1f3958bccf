// The logon task through the system's Task Scheduler: the definition built for awkward agent
// paths is one the scheduler's own XML reader takes, and a task is registered, replaced and
// removed by name. (Wine keeps a task as a file under system32\tasks.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "agent/logon_task.h"
#include "agent/logon_task_win32.h"
#include "token_rights_scope.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {

const char* const TaskName = "Ondrix AutoUpdate win32 test";

std::string TaskFile() { return SystemDir(true) + "Tasks\\" + TaskName; }

class LogonTaskTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(UnregisterLogonTask(TaskName), ""); }
  void TearDown() override { EXPECT_EQ(UnregisterLogonTask(TaskName), ""); }
};

TEST_F(LogonTaskTest, DefinitionsForAwkwardPathsAreRegisteredAndReplaced) {
  const char* paths[] = {
      "C:\\Program Files\\Acme\\AcmeAgent.exe",
      "C:\\Program Files (x86)\\Smith & Sons\\agent.exe",
      "C:\\Tom's tools\\<agent>.exe",
      "C:\\Programme\\Caf\xe9 M\xfcller\\Agent.exe",
  };
  for (const char* path : paths) {
    EXPECT_EQ(RegisterLogonTask(TaskName, LogonTaskXml(path)), "") << path;
    EXPECT_TRUE(FileExists(TaskFile())) << path;
  }
  EXPECT_EQ(UnregisterLogonTask(TaskName), "");
  EXPECT_FALSE(FileExists(TaskFile()));
}

TEST_F(LogonTaskTest, AFailureIsOneLineAndChangesNothing) {
  std::string xml = LogonTaskXml("C:\\Acme\\agent.exe");
  // Not well formed: an element left open in the middle.
  std::string broken = xml;
  broken.erase(broken.find("<Principals>") + 11, 1);
  std::string error = RegisterLogonTask(TaskName, broken);
  EXPECT_EQ(error.rfind("ITaskFolder::RegisterTask failed: 0x", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_FALSE(FileExists(TaskFile()));
}

// The agent's own request end to end: the folder check under each rights decision, then the
// scheduler. Unelevated, a folder its user made is nobody else's; elevated, every unelevated
// program of that user could replace the file in it, and the task would run that with the
// highest rights. (The stub itself runs elevated under Wine, where every folder reads back as
// the user's: this is where the granted path shows.)
TEST_F(LogonTaskTest, TheAgentIsRegisteredOnlyWhereNoLowerRightsProgramCanReplaceIt) {
  std::string folder = "C:\\ondrix logon task & agent";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string agent = folder + "\\Agent.exe";
  ASSERT_TRUE(WriteFileData(agent, "MZ", 0, false));
  {
    TokenRightsScope scope(TokenRightsScope::Unelevated());
    EXPECT_EQ(RegisterAgentLogonTask(agent, TaskName), "");
    EXPECT_TRUE(FileExists(TaskFile()));
    EXPECT_EQ(RegisterAgentLogonTask(agent, TaskName), "");  // replaced, still the one task
    EXPECT_TRUE(FileExists(TaskFile()));
  }
  EXPECT_EQ(UnregisterLogonTask(TaskName), "");
  {
    TokenRightsScope scope(TokenRightsScope::Elevated());
    EXPECT_EQ(RegisterAgentLogonTask(agent, TaskName),
              "refused, other users may change the folder " + folder);
    EXPECT_FALSE(FileExists(TaskFile()));
  }
  DeleteFileA(agent.c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST(LogonTaskText, AnsiTextReachesTheSchedulerAsUnicode) {
  // Code page 1252, which the tests run under: the bytes of "Café Müller".
  UniqueBstr text = AnsiToBstr("Caf\xe9 M\xfcller");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::wstring(text.get(), SysStringLen(text.get())), L"Caf\u00e9 M\u00fcller");
  UniqueBstr empty = AnsiToBstr("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(SysStringLen(empty.get()), 0u);
}

}  // namespace
