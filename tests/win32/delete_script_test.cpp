// The self-removal script run by the command interpreter: it removes a file that is free, and
// it gives up on one that can never be deleted instead of running for ever.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "stub/delete_script.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

class DeleteScriptRun : public ::testing::Test {
protected:
  void SetUp() override { MakeRoot("ondrix_delete_script"); }
  void MakeRoot(const std::string& name) {
    if (!root_.empty()) TearDown();
    root_ = TempDir(true) + name;
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_ + "\\app"));
    ASSERT_TRUE(ForceDirectories(root_ + "\\script"));
    exe_ = root_ + "\\app\\X_agent.exe";
    batch_ = root_ + "\\script\\" + DeleteScriptFileName;
    ASSERT_TRUE(WriteFileData(exe_, "MZ", 0, false));
  }
  void TearDown() override {
    SetFileAttributesA(exe_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteTree(root_, true);
  }
  // Runs the script hidden, as the program does; the milliseconds it took, or -1 when it was
  // still running after timeoutMs (it is then ended).
  long Run(const std::string& script, DWORD timeoutMs) {
    EXPECT_TRUE(WriteFileData(batch_, script, 0, false));
    std::string line = DeleteScriptCommand(SystemDir(true));
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // The interpreter echoes every line: into NUL, not the test's output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueFileHandle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, 0, nullptr));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = startup.hStdError = nul.get();
    PROCESS_INFORMATION info{};
    const std::string scriptFolder = root_ + "\\script";
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        scriptFolder.c_str(), &startup, &info))
      return -2;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    DWORD start = GetTickCount();
    if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(process.get(), 1);
      return -1;
    }
    return long(GetTickCount() - start);
  }
  TDeleteScriptPaths Paths() const {
    return {exe_, root_ + "\\app", batch_, root_ + "\\script", SystemDir(true)};
  }
  std::string root_, exe_, batch_;
};

TEST_F(DeleteScriptRun, RemovesTheFileTheFolderAndItself) {
  long ms = Run(DeleteScript(Paths(), true, "\""), 30000);
  ASSERT_GE(ms, 0);
  EXPECT_FALSE(FileExists(exe_));
  EXPECT_FALSE(DirectoryExists(root_ + "\\app"));
  EXPECT_FALSE(FileExists(batch_));
  // Windows' interpreter closes its script between lines, so the folder goes with the script;
  // Wine's keeps it open to the end, and the folder stays, empty.
  const std::string scriptFolder = root_ + "\\script";
  EXPECT_TRUE(!DirectoryExists(scriptFolder) || RemoveDirectoryA(scriptFolder.c_str()));
  EXPECT_LT(ms, 5000) << "a free file must go at the first attempt, without a pause";
}

// The interpreter would expand "%PATH%" in a path on its own command line to another path.
TEST_F(DeleteScriptRun, RemovesTheFileUnderAFolderWithPercentSigns) {
  MakeRoot("ondrix_delete %PATH% 100%");
  long ms = Run(DeleteScript(Paths(), true, "\""), 30000);
  ASSERT_GE(ms, 0);
  EXPECT_FALSE(FileExists(exe_));
  EXPECT_FALSE(DirectoryExists(root_ + "\\app"));
  EXPECT_FALSE(FileExists(batch_));
}

TEST_F(DeleteScriptRun, GivesUpOnAFileThatCannotBeDeleted) {
  ASSERT_TRUE(SetFileAttributesA(exe_.c_str(), FILE_ATTRIBUTE_READONLY));
  long ms = Run(DeleteScript(Paths(), false, "\"", 3), 30000);
  ASSERT_GE(ms, 0) << "the script did not end";
  EXPECT_TRUE(FileExists(exe_));
  EXPECT_FALSE(FileExists(batch_));
  // Three attempts, about a second apart.
  EXPECT_GE(ms, 1500);
}

}  // namespace
