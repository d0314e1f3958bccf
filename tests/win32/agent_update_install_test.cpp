// The whole update cycle with the stub's own installer: the update is a setup file built with
// the builder library, carrying our token and the fake engine as its launch entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../unit/package_fixture.h"
#include "agent/agent_settings_win32.h"
#include "agent/update_cycle_win32.h"
#include "agent_cycle_fixture.h"
#include "package/package_writer.h"
#include "stub/update_installer_win32.h"
#include "stub/workspace_win32.h"
#include "util/text.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {

using agent_cycle::CycleTest;

// A setup file of this agent's product whose launch entry is the fake engine with options.
std::string SetupWithEngine(const std::string& launchEntry) {
  PackageConfig config;
  config.UpdateUrl = "http://127.0.0.1:9/";
  config.InfoFileName = agent_download::InfoName;
  config.AgentFileName = agent_download::AgentName;
  config.PackageToken = EncodeToken(agent_download::Identity, [] { return 0x2468u; });
  PackageLayout layout;
  layout.LangBlock = EncodeLanguageBlock({{"English", {{"s1", "Unpacking"}}}});
  layout.ConfigBlock = EncodeConfigBlock(config);
  layout.Level = 1;
  MemoryVolumes volumes;
  PackageWriter writer(volumes, layout);
  const std::string engine = ReadFilePart(ExeDir(true) + "fake_engine.exe", 0, false, 0);
  bool ok = !engine.empty() && writer.Begin(fixture::Stub()) &&
            writer.AddChunk(launchEntry, 0, engine) && writer.Finish();
  return ok && volumes.Volumes.size() == 1 ? volumes.Volumes[0] : std::string();
}

class UpdateInstallWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    SetUpdateInstaller(&InstallUpdate);
    record_ = agentDir_ + "engine.rec";
    SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", record_.c_str());
    Settings("");
    Info("BackgroundUpdate=1\n");
  }
  void TearDown() override {
    SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", nullptr);
    CycleTest::TearDown();
  }
  void Offer(const std::string& launchEntry) {
    const std::string setup = SetupWithEngine(launchEntry);
    ASSERT_FALSE(setup.empty());
    ASSERT_TRUE(agent_download::WriteBytes(sourceDir_ + "Update.exe", setup));
  }
  std::string record_;
};

TEST_F(UpdateInstallWin32, EngineThatTakesOverInstallsTheUpdate) {
  Offer("fake_engine.exe* --remove-atom");
  EXPECT_TRUE(PerformAutoUpdate());
  TProduct engine;
  engine.record = record_;
  EXPECT_EQ(engine.Value("atom_removed"), "1");
  const std::string cmdline = agent_cycle::Unescaped(engine.Value("cmdline"));
  EXPECT_NE(cmdline.find("/OriginalInfoFile=\"" + agentDir_ + "Product.info\""), std::string::npos)
      << cmdline;
  EXPECT_EQ(Original::VersionOriginal(), 7);
  EXPECT_FALSE(FileExists(agentDir_ + "Update.exe"));
  // The workspace the engine ran in is gone after the update.
  const std::string workspace = ExtractFileDir(agent_cycle::Unescaped(engine.Value("exe")));
  EXPECT_NE(workspace, "");
  EXPECT_FALSE(DirectoryExists(workspace));
}

}  // namespace
