// The agent's settings and information files through their accessors, and the agent codes,
// on real private-profile files in a scratch folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "agent/agent_hooks_win32.h"
#include "agent/agent_time.h"
#include "agent_fixture.h"
#include "util/ini_text.h"
#include "util/settings_win32.h"
#include "util/text.h"

namespace {

// Exercises the agent's settings and information files through the Original and Info accessors,
// plus the override flags held in AgentState. Each test writes real private-profile files into the
// fixture's scratch folder. A missing file or key gives a fixed default. The version numbers keep
// only their low 32 bits. Switches are set only by the exact text 1. Writing a moment also writes
// a readable companion key beside it, and a raw reader on another thread checks that each write
// replaces the file as a whole.
constexpr int64_t Jan2021 = 44197 * SecondsPerDay;

using AgentSettingsTest = AgentFolderTest;

// Reads a key straight from the settings file, past the accessors; "<missing>" tells an absent key
// apart from an empty value.
std::string Raw(const std::string& key) {
  return ReadIniString(OriginalFilePath(), "OriginalSetup", key, "<missing>");
}

TEST_F(AgentSettingsTest, FilesLieInTheAgentFolder) {
  EXPECT_EQ(AgentFolder(), folder_);
  EXPECT_EQ(OriginalFilePath(), folder_ + "Product.original");
  EXPECT_EQ(InfoFilePath(), folder_ + "Product.info");
  // Dropping the final backslash checks that SetAgentFolder puts it back; an empty folder falls
  // back to ExeDir(true).
  SetAgentFolder(folder_.substr(0, folder_.size() - 1));  // a trailing backslash is added
  EXPECT_EQ(AgentFolder(), folder_);
  SetAgentFolder("");
  EXPECT_EQ(AgentFolder(), ExeDir(true));
}

// With neither file present, numbers read 0 and texts read empty. The exceptions are the inform
// window size (360), the Tahoma 8 box font, the fixed button list and the three titles. Every
// switch and AskBeforeCheck read as off.
TEST_F(AgentSettingsTest, MissingFilesGiveTheDefaults) {
  EXPECT_EQ(Original::ProbeSecondsInterval(), 0);
  EXPECT_EQ(Original::ProbeSecondsLast(), 0);
  EXPECT_EQ(Original::ReAskSecondsInterval(), 0);
  EXPECT_EQ(Original::ReAskSecondsLast(), 0);
  EXPECT_EQ(Original::VersionOriginal(), 0);
  EXPECT_EQ(Original::Stamp(), 0);
  EXPECT_EQ(Original::BtnText(), "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
  EXPECT_EQ(Original::Error() + Original::Confirm() + Original::Attention(),
            "ErrorConfirmAttention");
  EXPECT_EQ(Original::CharSet(), 0);
  EXPECT_EQ(Original::FontName(), "Tahoma");
  EXPECT_EQ(Original::FontSize(), 8);
  EXPECT_EQ(Original::ProgramName() + Original::TargetDir() + Original::SharedDir() +
                Original::AuxiliaryDir() + Original::StartUpLink() +
                Original::CheckforNewUpdateLink(),
            "");
  EXPECT_EQ(Info::AutoInformW(), 360);
  EXPECT_EQ(Info::AutoInformH(), 360);
  EXPECT_EQ(Info::VersionNew() | Info::Stamp() | Info::SizeOfUpdateFile() |
                Info::SizeOfInformFile(),
            0);
  EXPECT_FALSE(Info::AutoInform() || Info::RequestConfirmationBeforeDownload() ||
               Info::BackgroundUpdate() || Info::RestartProcess() || Info::InformFinish() ||
               Info::RemoveStartUpShortcut() || AskBeforeCheck());
  EXPECT_EQ(Info::DownloadURL_UPDATE() + Info::NameOfUpdateFile() + Info::ShutDownMethod() +
                Info::ValidVersions() + Info::NameOfInformFile(),
            "");
}

TEST_F(AgentSettingsTest, AutoUpdateTexts) {
  // Only s3 and s21 are in the file, and the s3 markup comes back untouched. The other keys fall
  // back to built-in texts, while s22 and s99 have none and read as empty.
  ASSERT_TRUE(WriteSettings("[AutoUpdate]\ns3=Stopped <B>now</B>\ns21=Nothing new\n"));
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"s3", "Stopped <B>now</B>"},   {"s4", "File not Found!"},
      {"s5", "Unable to Download File!"}, {"s21", "Nothing new"},
      {"s22", ""},                    {"s31", "Downloading INFO File..."},
      {"s32", "Downloading UPDATE File..."}, {"s33", "Downloading INFORM File..."},
      {"s34", "New Version"},         {"s35", "Download"},
      {"s99", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Original::AutoUpdateText(c.key), c.text) << c.key;
}

TEST_F(AgentSettingsTest, WrittenKeysReadBack) {
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nProgramName=Product\n[MsgBox]\nFontSize=11\n"));
  Original::SetProbeSecondsInterval(-1);
  Original::SetReAskSecondsInterval(int64_t{1} << 40);
  Original::SetVersionOriginal(0x100000005LL);  // used as a 32-bit number
  Original::SetStamp(-7);
  EXPECT_EQ(Original::ProbeSecondsInterval(), -1);
  EXPECT_EQ(Raw("ProbeSecondsInterval"), "-1");
  EXPECT_EQ(Original::ReAskSecondsInterval(), int64_t{1} << 40);
  // Of 0x100000005 only the low 32 bits remain, giving 5, while the 2^40 span stays whole.
  EXPECT_EQ(Original::VersionOriginal(), 5);
  EXPECT_EQ(Original::Stamp(), -7);
  EXPECT_EQ(Original::ProgramName(), "Product");  // the rest of the file is kept
  EXPECT_EQ(Original::FontSize(), 11);
}

TEST_F(AgentSettingsTest, LastKeysWriteTheirCompanions) {
  // Jan2021 is 44197 days, and its companion reads 01-JAN-2021 00:00:00. A moment two days below
  // zero gives 30-DEC-1899 00:00:00, the same text the reader test pairs with a stored 0.
  Original::SetProbeSecondsLast(Jan2021);
  Original::SetReAskSecondsLast(-2 * SecondsPerDay);
  EXPECT_EQ(Original::ProbeSecondsLast(), Jan2021);
  EXPECT_EQ(Original::ReAskSecondsLast(), -2 * SecondsPerDay);
  EXPECT_EQ(Raw("__ProbeSecondsLast"), "01-JAN-2021 00:00:00");
  EXPECT_EQ(Raw("__ReAskSecondsLast"), "30-DEC-1899 00:00:00");
  Original::SetProbeSecondsInterval(5);  // no companion for spans
  EXPECT_EQ(Raw("__ProbeSecondsInterval"), "<missing>");
}

// Reads the settings file's bytes as another program does, without the private-profile calls
// (which the writer's process would serialise), for as long as `stop` is not set.
struct SettingsReader {
  std::string path;
  // Set by the main thread through InterlockedExchange once its writes are done; the loop also
  // ends at the first bad snapshot.
  volatile LONG stop = 0;
  int reads = 0;
  std::string badSnapshot;  // the first file read that is not a whole settings file

  // Each pass parses the raw bytes with TIniText. It accepts them only if MsgBox still holds
  // FontSize=11 and __ProbeSecondsLast is the readable form of ProbeSecondsLast, with unreadable
  // text taken as -1. A truncated or mismatched file therefore fails.
  static DWORD WINAPI Run(void* self) {
    auto& r = *static_cast<SettingsReader*>(self);
    while (!r.stop && r.badSnapshot.empty()) {
      std::string bytes = ReadFilePart(r.path, 0, false, 0);
      const TIniText ini(bytes);
      const std::string last = ini.Read("OriginalSetup", "ProbeSecondsLast", "");
      if (ini.Read("MsgBox", "FontSize", "") != "11" ||
          ini.Read("OriginalSetup", "__ProbeSecondsLast", "") !=
              ReadableStamp(StrToInt64Def(last, -1))) {
        // The brackets keep the snapshot non-empty even for an empty file, since an empty
        // badSnapshot is what keeps both loops going.
        r.badSnapshot = "[" + bytes + "]";
      }
      ++r.reads;
    }
    return 0;
  }
};

// The product, its uninstaller or the plain agent may read the file while the copy writes it:
// each finds the file as it was or as it became, every key there, a moment with its companion.
TEST_F(AgentSettingsTest, AReaderNeverFindsTheFileHalfWritten) {
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nProgramName=Product\nProbeSecondsLast=0\n"
                            "__ProbeSecondsLast=30-DEC-1899 00:00:00\n[MsgBox]\nFontSize=11\n"));
  SettingsReader reader;
  reader.path = OriginalFilePath();
  HANDLE thread = CreateThread(nullptr, 0, SettingsReader::Run, &reader, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Each write moves the moment by 86399 seconds, one short of a day, so the companion's date and
  // time both change every time. The loop stops early once the reader has found a bad file.
  for (int i = 0; i < 60 && reader.badSnapshot.empty(); ++i)
    Original::SetProbeSecondsLast(Jan2021 + i * 86399);
  InterlockedExchange(&reader.stop, 1);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(reader.badSnapshot, "");
  EXPECT_GT(reader.reads, 0);
  // After 60 writes the moment is Jan2021 + 59 * 86399, and keys the loop never touched survive.
  EXPECT_EQ(Original::ProbeSecondsLast(), Jan2021 + 59 * 86399);
  EXPECT_EQ(Original::ProgramName(), "Product");
  EXPECT_EQ(Original::FontSize(), 11);
}

TEST_F(AgentSettingsTest, SwitchesAreExactlyOneButAutoInformIsANumber) {
  struct Case {
    const char* text;
    bool isSwitch, isAutoInform;
  };
  // BackgroundUpdate and RemoveStartUpShortcut need the exact text 1. AutoInform is read as a
  // number equal to 1, so 01 counts, but 2, -1, 1x and words do not.
  const Case cases[] = {
      {"1", true, true},     {"01", false, true},  {"yes", false, false},
      {"true", false, false}, {"2", false, false}, {"", false, false},
      {"1x", false, false},  {"-1", false, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteInfo(std::string("[NewSetup]\nRemoveStartUpShortcut=") + c.text +
                          "\nBackgroundUpdate=" + c.text + "\n[General]\nAutoInform=" + c.text +
                          "\n"));
    EXPECT_EQ(Info::RemoveStartUpShortcut(), c.isSwitch) << c.text;
    EXPECT_EQ(Info::BackgroundUpdate(), c.isSwitch) << c.text;
    EXPECT_EQ(Info::AutoInform(), c.isAutoInform) << c.text;
  }
}

TEST_F(AgentSettingsTest, InfoTextsAreReadAsTheyStand) {
  ASSERT_TRUE(WriteInfo(
      "[NewSetup]\nValidVersions=100, 101\nShutDownMethod=Using WM_CLOSE\n"
      "RunningProcess=<TargetDir>\\Product.exe\nVersionNew=4294967297\nSizeOfUpdateFile=123456\n"
      "[AutoInform]\nNameOfInformFile=News.rtf\nAutoInformW=640\nAutoInformH=bad\n"));
  EXPECT_EQ(Info::ValidVersions(), "100, 101");
  EXPECT_EQ(Info::ShutDownMethod(), "Using WM_CLOSE");
  EXPECT_EQ(Info::RunningProcess(), "<TargetDir>\\Product.exe");
  // 4294967297 is 2^32 + 1, so only 1 remains. AutoInformH=bad is no number and gives the default
  // 360, and <TargetDir> comes back unexpanded.
  EXPECT_EQ(Info::VersionNew(), 1);
  EXPECT_EQ(Info::SizeOfUpdateFile(), 123456);
  EXPECT_EQ(Info::NameOfInformFile(), "News.rtf");
  EXPECT_EQ(Info::AutoInformW(), 640);
  EXPECT_EQ(Info::AutoInformH(), 360);
}

// Ties an override flag to its information-file key and to the accessor that must obey it.
struct Overridable {
  TOverrideFlag flag;
  const char* key;
  std::function<bool()> read;
};

TEST_F(AgentSettingsTest, OverrideFlagsReplaceInfoSwitches) {
  const Overridable switches[] = {
      {ofConfirmDownload, "RequestConfirmationBeforeDownload",
       Info::RequestConfirmationBeforeDownload},
      {ofConfirmDownloadForce, "RequestConfirmationBeforeDownloadForce",
       Info::RequestConfirmationBeforeDownloadForce},
      {ofConfirmInstall, "RequestConfirmationBeforeInstall",
       Info::RequestConfirmationBeforeInstall},
      {ofConfirmInstallForce, "RequestConfirmationBeforeInstallForce",
       Info::RequestConfirmationBeforeInstallForce},
      {ofBackground, "BackgroundUpdate", Info::BackgroundUpdate},
      {ofRestart, "RestartProcess", Info::RestartProcess},
      {ofInformFinish, "InformFinish", Info::InformFinish},
  };
  struct Case {
    const char* file;
    uint8_t flag;
    bool expected;
  };
  // An unset flag leaves the file's value. A set flag replaces it, and only 1 means on: 0 and 2
  // read as off, and 1 wins even over an empty file value.
  const Case cases[] = {
      {"1", OverrideUnset, true}, {"0", OverrideUnset, false}, {"1", 0, false},
      {"0", 1, true},             {"1", 2, false},             {"", 1, true},
  };
  for (const Case& c : cases) {
    std::string info = "[NewSetup]\n";
    for (const Overridable& s : switches) info += std::string(s.key) + "=" + c.file + "\n";
    ASSERT_TRUE(WriteInfo(info));
    for (const Overridable& s : switches) {
      // Resetting every override first leaves only the flag under test set.
      AgentState().overrides = TAgentState{}.overrides;
      AgentState().overrides[s.flag] = c.flag;
      EXPECT_EQ(s.read(), c.expected) << s.key << " file=" << c.file << " flag=" << int(c.flag);
    }
  }
}

TEST_F(AgentSettingsTest, AskBeforeCheckIsOnlyItsFlag) {
  // With no file key behind it, AskBeforeCheck is on only when its flag is exactly 1.
  const std::pair<uint8_t, bool> cases[] = {{OverrideUnset, false}, {0, false}, {1, true},
                                            {2, false}};
  for (const auto& [flag, expected] : cases) {
    AgentState().overrides[ofAskBeforeCheck] = flag;
    EXPECT_EQ(AskBeforeCheck(), expected) << int(flag);
  }
}

}  // namespace
