#include "stub/temp_space_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../unit/package_fixture.h"
#include "shared_folder.h"
#include "package/package_reader.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"

namespace {

constexpr double MiB = 1048576.0;

TGFileInfo PackageWith(uint8_t options, const std::string& langBlock) {
  fixture::PackageParts p;
  p.blocks = {langBlock, "|http:|.info|.exe|tok|0|"};
  p.trailer.Magic = PackageMagic;
  p.trailer.BlockCount = 2;
  p.trailer.Options = options;
  p.trailer.TrailerSize = TrailerBytes;
  for (auto& s : p.trailer.SpaceNeeded) s = 5u << 20;
  std::string bytes = fixture::BuildPackage(p);
  MemorySource source(bytes);
  return TGFileInfo(source);
}

const std::string English = "\x02\x01" "English\x01" "s0=Test\x01\x02";

TEST(TempSpaceQuestion, AsksOnlyWhenConfirmingOrShort) {
  ResetChosenLanguageSection();
  const std::string s4 = "<P>Estimated space required on your Temp drive is: <T>  5.00 MB<P>";
  const std::string tail = "<P>Continue with Setup?<P>";
  struct Case {
    uint8_t options;
    double freeBytes;
    std::string expected;
  } cases[] = {
      {0, 6 * MiB, ""},
      {0, 5 * MiB,
       "Limited Free Space on your Temp Drive! (D:)<P>" + s4 +
           "Free space available on your Temp drive is: <T>  5.00 MB<P>" + tail},
      {OptConfirmTempDrive, 700 * MiB,
       "Ondrix will extract files to your Temp Drive (D:)<P>" + s4 +
           "Free space available on your Temp drive is: <T>  700.0 MB<P>" + tail},
      {OptConfirmTempDrive, MiB / 2,
       "Limited Free Space on your Temp Drive! (D:)<P>" + s4 +
           "Free space available on your Temp drive is: <T>  0.500 MB<P>" + tail},
  };
  for (const Case& c : cases) {
    TGFileInfo package = PackageWith(c.options, English);
    EXPECT_EQ(TempSpaceQuestion("d:\\temp\\SETUP_1", package, 5 * MiB, c.freeBytes),
              c.expected)
        << int(c.options) << " " << c.freeBytes;
  }
  // Nothing needed and nothing free still counts as short.
  EXPECT_NE(TempSpaceQuestion("C:\\x", PackageWith(0, English), 0, 0), "");
}

TEST(TempSpaceQuestion, TextsComeFromThePackage) {
  ResetChosenLanguageSection();
  std::string block = "\x02\x01" "English\x01" "s2=Drive <DRIVE>:\x01" "s4=;need <SPACE_REQ>\x01"
                      "s5=;have <SPACE_AVAIL>\x01" "s6=?\x01\x02";
  EXPECT_EQ(TempSpaceQuestion("", PackageWith(OptConfirmTempDrive, block), 0, MiB),
            "Drive :;need 0.000;have 1.00?");
  ResetChosenLanguageSection();
}

TEST(TempSpace, EnoughRoomOnAnExistingFolder) {
  std::string folder = TempDir(true) + "ox_temp_space";
  ForceDirectories(folder);
  std::string package = folder + "\\setup.exe";
  fixture::PackageParts p;
  p.blocks = {English, "|http:|.info|.exe|tok|0|"};
  p.trailer.Magic = PackageMagic;
  p.trailer.BlockCount = 2;
  for (auto& s : p.trailer.SpaceNeeded) s = 1u << 20;
  std::ofstream(package, std::ios::binary) << fixture::BuildPackage(p);
  EXPECT_TRUE(TempSpaceOk(folder, TGFileInfo(package)));
  EXPECT_FALSE(TempSpaceOk(folder + "\\missing", TGFileInfo(package)));
  DeleteTree(folder, true);
}

TEST(TempSpace, NoAlternativeWhenTheTempDriveIsTheRoomiest) {
  // Wine's only fixed drive letter among C, D and E is C, which also holds %TEMP%.
  ASSERT_EQ(toupper(TempDir(true)[0]), 'C');
  bool hadTemp = DirectoryExists("C:\\TEMP");
  EXPECT_FALSE(FindAlternativeTempDrive());
  EXPECT_EQ(AlternativeWorkspaceDir(), "");
  RemoveAlternativeWorkspace();  // nothing to remove, nothing happens
  EXPECT_EQ(DirectoryExists("C:\\TEMP"), hadTemp);  // the probe folder is gone again
}

// With the temporary folder on Z: (not one of C, D and E), C is the roomiest drive. Its TEMP
// folder is used only while nobody else may change it; otherwise the drive is skipped as one
// without room. The alternative workspace itself is owner-only, held, and removed again.
TEST(TempSpace, TheAlternativeWorkspaceOnlyInASafePlace) {
  if (DirectoryExists("C:\\TEMP")) GTEST_SKIP() << "C:\\TEMP is there already";
  const std::string temp = "Z:\\tmp\\ox_alt_temp_" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(ForceDirectories(temp));
  char oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", oldTmp, MAX_PATH);
  GetEnvironmentVariableA("TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  ASSERT_EQ(toupper(TempDir(true)[0]), 'Z');

  ASSERT_TRUE(CreateDirectoryA("C:\\TEMP", nullptr));
  ASSERT_TRUE(shared_folder::OpenToEveryone("C:\\TEMP"));
  EXPECT_FALSE(FindAlternativeTempDrive());
  EXPECT_TRUE(RemoveTree("C:\\TEMP", true));  // empty: no probe folder was made in it

  EXPECT_TRUE(FindAlternativeTempDrive());
  const std::string alternative = AlternativeWorkspaceDir();
  EXPECT_EQ(alternative.rfind("C:\\TEMP_", 0), 0u) << alternative;
  EXPECT_TRUE(IsOwnAlternativeWorkspace(alternative));
  EXPECT_TRUE(DirectoryExists(alternative));
  EXPECT_FALSE(DirectoryExists("C:\\TEMP"));  // the probe folder is gone again
  RemoveAlternativeWorkspace();
  EXPECT_FALSE(DirectoryExists(alternative));
  EXPECT_FALSE(IsOwnAlternativeWorkspace(alternative));

  SetEnvironmentVariableA("TMP", oldTmp[0] ? oldTmp : nullptr);
  SetEnvironmentVariableA("TEMP", oldTemp[0] ? oldTemp : nullptr);
  RemoveTree(temp, true);
}

}  // namespace
