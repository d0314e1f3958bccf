// The base the agent keeps beside itself: the update setup it installed last.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent_settings_win32.h"
#include "agent/base_folder_win32.h"
#include "agent/update_cycle_win32.h"
#include "agent_cycle_fixture.h"
#include "util/files_win32.h"

namespace {

using agent_cycle::CycleTest;
using agent_download::Identity;
using agent_download::ReadBytes;
using agent_download::UpdatePackage;
using agent_download::WriteBytes;

class AgentBaseWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    Settings("");
    Info("");
  }
  std::string BaseFile() const { return BaseFolderPath() + "base.exe"; }
};

TEST_F(AgentBaseWin32, InstalledUpdateBecomesTheBaseAndTheNextReplacesIt) {
  const std::string first = UpdatePackage(Identity), second = UpdatePackage(Identity, 5000);
  ASSERT_NE(first, second);
  for (const std::string& update : {first, second}) {
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", update));
    ASSERT_TRUE(PerformAutoUpdate());
    EXPECT_EQ(ReadBytes(BaseFile()), update);
    TBase base;
    EXPECT_TRUE(base.Open());
  }
}

TEST_F(AgentBaseWin32, FailedInstallationKeepsTheBaseBefore) {
  OfferUpdate();
  ASSERT_TRUE(PerformAutoUpdate());
  const std::string kept = ReadBytes(BaseFile());
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(Identity, 5000)));
  InstallResult() = false;
  EXPECT_FALSE(PerformAutoUpdate());
  EXPECT_EQ(ReadBytes(BaseFile()), kept);
}

// The names in the agent's folder that start with X_Base: the folder alone once a base is kept,
// no fresh folder or the one before left beside it.
std::vector<std::string> BaseNames(const std::string& agentDir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((agentDir + "X_Base*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// The first setup leaves its copy for the installer, which makes the folder as it makes any
// other: that base is read, and replaced whole by the first installed update, read-only file,
// other contents and all.
TEST_F(AgentBaseWin32, BaseTheInstallerMadeIsUsedAndReplacedByTheFirstUpdate) {
  const std::string folder = agentDir_ + "X_Base";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(BaseFile(), "the first setup"));
  ASSERT_TRUE(WriteBytes(folder + "\\other.txt", "installed beside it"));
  ASSERT_TRUE(SetFileAttributesA(BaseFile().c_str(), FILE_ATTRIBUTE_READONLY));
  {
    TBase base;
    ASSERT_TRUE(base.Open());
  }
  const std::string update = UpdatePackage(Identity);
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", update));
  ASSERT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(ReadBytes(BaseFile()), update);
  EXPECT_FALSE(FileExists(folder + "\\other.txt"));
  EXPECT_EQ(BaseNames(agentDir_), std::vector<std::string>{"X_Base"});
}

// An update whose copy cannot be made leaves the base before where it was.
TEST_F(AgentBaseWin32, BaseThatCannotBeCopiedLeavesTheOneBefore) {
  OfferUpdate();
  ASSERT_TRUE(PerformAutoUpdate());
  const std::string kept = ReadBytes(BaseFile());
  std::string error;
  EXPECT_FALSE(KeepBase(INVALID_HANDLE_VALUE, error));
  EXPECT_NE(error.find("Unable to keep the base"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(BaseFile()), kept);
  EXPECT_EQ(BaseNames(agentDir_), std::vector<std::string>{"X_Base"});
}

// A file somebody put at the folder's name is neither removed nor written; the update is
// installed all the same, without a base.
TEST_F(AgentBaseWin32, SomethingElseAtTheFolderNameStaysAndNoBaseIsKept) {
  const std::string planted = agentDir_ + "X_Base";
  ASSERT_TRUE(WriteBytes(planted, "not a folder"));
  OfferUpdate();
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(ReadBytes(planted), "not a folder");
  TBase base;
  EXPECT_FALSE(base.Open());
}

// A base with a second name could be changed through it while the agent reads it.
TEST_F(AgentBaseWin32, BaseWithASecondNameIsNotUsed) {
  OfferUpdate();
  ASSERT_TRUE(PerformAutoUpdate());
  ASSERT_TRUE(CreateHardLinkA((agentDir_ + "second-name").c_str(), BaseFile().c_str(), nullptr));
  TBase base;
  EXPECT_FALSE(base.Open());
  ASSERT_TRUE(DeleteFileA((agentDir_ + "second-name").c_str()));
  EXPECT_TRUE(base.Open());
}

}  // namespace
