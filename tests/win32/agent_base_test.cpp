// The base the agent keeps beside itself: the update setup it installed last.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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
