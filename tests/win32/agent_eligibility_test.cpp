// The eligibility chain and the size test against real settings and information files in a
// scratch agent folder, in test mode so that nothing goes to the network.
#include <gtest/gtest.h>

#include <string>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/eligibility_win32.h"
#include "agent_download_fixture.h"

namespace {

using agent_download::AgentTest;
using agent_download::WriteBytes;

// Runs against AgentTest's scratch agent, whose test mode serves offered files from sourceDir_.
class EligibilityWin32 : public AgentTest {
protected:
  // Puts an update of exactly `bytes` bytes in the source folder, replacing any earlier one, for
  // the size checks to measure.
  void Offer(size_t bytes) {
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", std::string(bytes, 'u')));
  }
};

// Installed version 100 with stamp 7, so the same-stamp cases offer Offered(7) and the rest use
// the default stamp 8.
const char* const Installed = "[OriginalSetup]\nVersionOriginal=100\nStamp=7\n";
// An offer of version 101 with the given stamp and announced size.
std::string Offered(int stamp = 8, int size = 1000) {
  // Version 101 is above the installed 100, and the named file is the one Offer puts in the source
  // folder.
  return "[NewSetup]\nVersionNew=101\nStamp=" + std::to_string(stamp) +
         "\nNameOfUpdateFile=Update.exe\nSizeOfUpdateFile=" + std::to_string(size) + "\n";
}

// One step of the chain: the settings and info texts to write, the manual mode, and the stage and
// reason GetOkToPerformAU must report. An empty settings text leaves no settings file.
struct ChainCase {
  const char* name;
  bool infoOk;
  std::string settings;
  std::string info;
  int manualMode;
  int stage;
  const char* reason;
};

TEST_F(EligibilityWin32, ChainReadsTheFilesStageByStage) {
  // Last 1000 plus interval 10 gives 1010 seconds, long past, so a same-stamp offer is judged
  // again. The 64-bit maximum plus 10 lies beyond the range, and that case expects "too early".
  const std::string longAgo = "ReAskSecondsLast=1000\nReAskSecondsInterval=10\n";
  const ChainCase cases[] = {
      {"information file not obtained", false, Installed, Offered(), 0, 0,
       "Error downloading .INFO file"},
      {"no settings file", true, "", Offered(), 0, 1, "Error reading .ORIGINAL file"},
      {"same stamp, no re-ask span", true, Installed,
       Offered(7), 0, 2, "Too early for retesting"},
      {"same stamp, manual check", true, Installed, Offered(7), 1, 6,
       "OK"},
      {"same stamp, re-ask due", true, std::string(Installed) + longAgo,
       Offered(7), 0, 6, "OK"},
      {"same stamp, re-ask sum beyond the range", true,
       std::string(Installed) + "ReAskSecondsLast=9223372036854775807\nReAskSecondsInterval=10\n",
       Offered(7), 0, 2, "Too early for retesting"},
      {"5 against 5", true, "[OriginalSetup]\nVersionOriginal=5\n",
       "[NewSetup]\nVersionNew=5\nStamp=1\n", 0, 3,
       "New version is not higher then old version"},
      {"blank after the comma", true, "[OriginalSetup]\nVersionOriginal=101\n",
       "[NewSetup]\nVersionNew=102\nValidVersions=100, 101\nStamp=1\n", 0, 4,
       "\"Valid for version\" mismatch"},
      {"size announced wrongly", true, Installed,
       Offered(8, 1100), 0, 5, "Download file size error"},
      {"everything fits", true, Installed, Offered(), 0, 6, "OK"},
  };
  // One 1000-byte file serves every case: it matches the default announced size, and the 1100
  // announcement is 100 off.
  Offer(1000);
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's settings, so each case starts from only what it writes.
    DeleteFileA((agentDir_ + agent_download::SettingsName).c_str());
    if (!c.settings.empty()) {
      ASSERT_TRUE(WriteSettings(c.settings));
    }
    ASSERT_TRUE(WriteInfo(c.info));
    AgentState().manualMode = c.manualMode;
    int stage = -1;
    std::string reason;
    // Only stage 6 means eligible; every other stage must come with a false result and its own
    // reason text.
    EXPECT_EQ(GetOkToPerformAU(c.infoOk, stage, reason), c.stage == 6);
    EXPECT_EQ(stage, c.stage);
    EXPECT_EQ(reason, c.reason);
  }
}

TEST_F(EligibilityWin32, SizeWithinNinetyNineBytes) {
  // Announced 1000: 1099 and 901 are 99 away and pass, while 1100 and 900 are 100 away and fail.
  struct Case {
    size_t actual;
    const char* info;
    bool ok;
  } cases[] = {
      {1099, "SizeOfUpdateFile=1000", true},
      {1100, "SizeOfUpdateFile=1000", false},
      {901, "SizeOfUpdateFile=1000", true},
      {900, "SizeOfUpdateFile=1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.actual) + " " + c.info);
    Offer(c.actual);
    ASSERT_TRUE(WriteInfo(std::string("[NewSetup]\n") + c.info + "\n"));
    // Only the file name of the offered path is asked for, so ..\elsewhere\Update.exe measures the
    // Update.exe that Offer placed in the source folder.
    EXPECT_EQ(CheckUpdateSize("unused", "..\\elsewhere\\Update.exe", ""), c.ok);
  }
}

TEST_F(EligibilityWin32, InformModeMeasuresTheInformFile) {
  Offer(5000);
  ASSERT_TRUE(WriteBytes(sourceDir_ + "News.txt", std::string(300, 'n')));
  // With AutoInform set, the check passes with a 300-byte inform file matching SizeOfInformFile.
  // Without AutoInform, below, the 5000-byte update is measured against 300 and fails.
  ASSERT_TRUE(WriteInfo("[NewSetup]\nSizeOfUpdateFile=5000\n[General]\nAutoInform=01\n"
            "[AutoInform]\nSizeOfInformFile=300\n"));
  EXPECT_TRUE(CheckUpdateSize("unused", "Update.exe", "News.txt"));
  ASSERT_TRUE(
      WriteInfo("[NewSetup]\nSizeOfUpdateFile=300\n[AutoInform]\nSizeOfInformFile=300\n"));
  EXPECT_FALSE(CheckUpdateSize("unused", "Update.exe", "News.txt"));
}

TEST_F(EligibilityWin32, UnreachableFileIsSizeMinusOne) {
  // A missing file measures -1: against 0 it is 1 away and passes, and against 99 it is 100 away
  // and fails.
  ASSERT_TRUE(WriteInfo("[NewSetup]\nSizeOfUpdateFile=0\n"));
  EXPECT_TRUE(CheckUpdateSize("unused", "Missing.exe", ""));
  ASSERT_TRUE(WriteInfo("[NewSetup]\nSizeOfUpdateFile=99\n"));
  EXPECT_FALSE(CheckUpdateSize("unused", "Missing.exe", ""));
}

// The offered name is only asked for at the location: one of the agent's own names is as good
// as any other (the local copy never takes it), a name that is no file name is refused.
TEST_F(EligibilityWin32, OfferedNamesAreAskedForByTheirFileNameOnly) {
  std::string agent = agentDir_ + agent_download::AgentName;
  // The source copy has the agent's exact size, so the announced size fits only that copy.
  ASSERT_TRUE(WriteBytes(sourceDir_ + agent_download::AgentName, agent_download::ReadBytes(agent)));
  ASSERT_TRUE(WriteInfo("[NewSetup]\nSizeOfUpdateFile=" +
            std::to_string(agent_download::ReadBytes(agent).size()) + "\n"));
  EXPECT_TRUE(CheckUpdateSize("unused", agent_download::AgentName, ""));
  // The directory part is dropped, and the name still finds the source copy because Windows file
  // names ignore case.
  EXPECT_TRUE(CheckUpdateSize("unused", "..\\productagent.EXE", ""));
  EXPECT_FALSE(CheckUpdateSize("unused", "*.exe", ""));
  EXPECT_EQ(AgentOfferedFileName("dir\\Update.exe"), "Update.exe");
  EXPECT_EQ(AgentOfferedFileName("PRODUCT.original"), "PRODUCT.original");
  // con is a reserved device name, so no file name comes back.
  EXPECT_EQ(AgentOfferedFileName("con.txt"), "");
}

}  // namespace
