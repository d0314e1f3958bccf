/*
 * Checks the Windows folder lookups and the macro expander against the live system, not against
 * fixed strings. Profile folders are taken from a table and each is checked to exist, to follow
 * the backslash rule for its bool argument, and to sit where the documents folder's parents put
 * it. Macro cases compare each expansion with the same folder functions' answers. The PathsMacros
 * tests share the process-wide install folders, which their SetUp and TearDown clear.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "paths/macros_win32.h"
#include "paths/shell_folders_win32.h"
#include "util/files_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

using FolderFn = std::string (*)(bool);

// Pairs a folder function with its name, so a failing check in the loop says which function
// answered.
struct NamedFolder {
  const char* name;
  FolderFn fn;
};

// Every function takes the same bool: false asks for the folder without a trailing backslash and
// true with one, as EveryProfileFolderExistsAndIsShaped checks.
const NamedFolder kProfileFolders[] = {
    {"UserDir", UserDir},
    {"UserAppDataDir", UserAppDataDir},
    {"UserLocalAppDataDir", UserLocalAppDataDir},
    {"MyDocumentsDir", MyDocumentsDir},
    {"UserStartMenuDir", UserStartMenuDir},
    {"UserStartProgramMenuDir", UserStartProgramMenuDir},
    {"UserDesktopDir", UserDesktopDir},
    {"DocumentsAndSettingsDir", DocumentsAndSettingsDir},
    {"AllUsersDir", AllUsersDir},
    {"AllUsersAppDataDir", AllUsersAppDataDir},
    {"AllUsersDocumentsDir", AllUsersDocumentsDir},
    {"AllUsersStartMenuDir", AllUsersStartMenuDir},
    {"AllUsersStartProgramMenuDir", AllUsersStartProgramMenuDir},
    {"AllUsersDesktopDir", AllUsersDesktopDir},
};

// The folder above `path`, without a trailing backslash; callers append "\\" themselves, as in
// Parent(temp) + "\\x.exe".
std::string Parent(const std::string& path) { return WithBackslash(ExtractFileDir(path), false); }

// The install folders are process-wide: each test leaves them empty as it found them.
class PathsMacros : public ::testing::Test {
protected:
  // Clearing before as well as after keeps a value left by an earlier test out of this one.
  void SetUp() override { SetInstallFolders("", "", ""); }
  void TearDown() override { SetInstallFolders("", "", ""); }
};

TEST(PathsShell, LookupsAnswerWithExistingFolders) {
  const std::string desktop = SpecialFolderLookup(Csidl::DesktopDirectory);
  EXPECT_TRUE(DirectoryExists(desktop)) << desktop;
  const std::string documents = FolderPathLookup(Csidl::PersonalCreate);
  EXPECT_TRUE(DirectoryExists(documents)) << documents;
  // -5 is no folder id, so both lookups must answer with an empty string rather than some folder.
  EXPECT_EQ(FolderPathLookup(-5), "");
  EXPECT_EQ(SpecialFolderLookup(-5), "");
}

TEST(PathsShell, EveryProfileFolderExistsAndIsShaped) {
  for (const NamedFolder& f : kProfileFolders) {
    const std::string bare = f.fn(false);
    EXPECT_TRUE(DirectoryExists(bare)) << f.name << " " << bare;
    ASSERT_FALSE(bare.empty()) << f.name;
    // The all-users folder can be a drive root, such as "C:\", where both forms must be the same
    // three characters.
    if (bare.size() == 3 && bare[1] == ':') {
      // A drive root (the all-users folder here) keeps its backslash: "C:" alone would be
      // drive C's current folder.
      EXPECT_EQ(bare[2], '\\') << f.name;
      EXPECT_EQ(f.fn(true), bare) << f.name;
      continue;
    }
    EXPECT_NE(bare.back(), '\\') << f.name;
    EXPECT_EQ(f.fn(true), bare + "\\") << f.name;
  }
}

// Ties the functions to one layout: documents lies in the user folder, and that one lies in the
// documents-and-settings folder, so each is one Parent step above the next.
TEST(PathsShell, ProfileFoldersHangTogether) {
  const std::string documents = FolderPathLookup(Csidl::PersonalCreate);
  EXPECT_EQ(MyDocumentsDir(false), documents);
  EXPECT_EQ(UserDir(false), Parent(documents));
  EXPECT_EQ(DocumentsAndSettingsDir(false), Parent(Parent(documents)));
  EXPECT_EQ(AllUsersDir(false), Parent(AllUsersAppDataDir(false)));
  EXPECT_EQ(UserDesktopDir(false), SpecialFolderLookup(Csidl::DesktopDirectory));
}

TEST(PathsShell, RunTimeFoldersAreEmpty) {
  // Slots 0 to 9 are checked in both forms; nothing in this process fills them, so each must
  // answer "".
  for (int slot = 0; slot <= 9; ++slot) {
    EXPECT_EQ(RunTimeDir(slot, false), "") << slot;
    EXPECT_EQ(RunTimeDir(slot, true), "") << slot;
  }
}

TEST(PathsShell, SystemFolderValues) {
  const std::string system16 = System16Dir();
  EXPECT_TRUE(DirectoryExists(system16)) << system16;
  EXPECT_TRUE(SameText(system16, WindowsDir(true) + "system")) << system16;
  EXPECT_TRUE(DirectoryExists(FontDir())) << FontDir();
  for (const std::string& folder : {ProgramFilesDir(), CommonFilesDir(), StartMenuDir()}) {
    EXPECT_TRUE(DirectoryExists(folder)) << folder;
    EXPECT_NE(folder.back(), '\\') << folder;
  }
  EXPECT_NE(CurrentDomainName(), "");
  // Started without "/OriginExe=", the origin is the running file.
  EXPECT_EQ(OriginExe(), ExeFile());
  EXPECT_EQ(OriginDir(), ExeDir(false));
}

TEST_F(PathsMacros, RealMacros) {
  const std::string temp = TempDir(false);
  SetInstallFolders(temp, "", "");
  // TempDir(false) has no trailing backslash, so "<InstallDir>app.exe" must gain one; "..\\" after
  // a folder is resolved, so temp plus "\\..\\x.exe" becomes Parent(temp) + "\\x.exe";
  // "<WinDrive>" is the first three characters of the Windows folder, such as "C:\".
  struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"<InstallDir>app.exe", temp + "\\app.exe"},
      {"<WinDir>", WindowsDir(false)},
      {"<WinSysDir>notepad.exe /x", SystemDir(true) + "notepad.exe /x"},
      {"<TempDir>..\\x.exe", Parent(temp) + "\\x.exe"},
      {"|<SrcDir>|<UserDir>|", "|" + ExeDir(false) + "|" + UserDir(false) + "|"},
      {"<ComputerName>-<UserName>", ComputerName() + "-" + RegisteredOwner()},
      {"<WinDrive>", WindowsDir(false).substr(0, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandMacros(c.text, "\\", true, true), c.expected) << c.text;
  }
  EXPECT_TRUE(FileExists(ExpandMacros("<WinSys32Dir>notepad.exe", "\\", true, true)));
}

TEST_F(PathsMacros, DateOfToday) {
  for (int attempt = 0; attempt < 2; ++attempt) {  // once more if midnight passed in between
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string expected = PadNumber(now.wYear, 4) + "-" + PadNumber(now.wMonth, 2) + "-" +
                                 PadNumber(now.wDay, 2) + ".log";
    // "<Date=6>" must give the local year padded to four digits, then month and day padded to two,
    // joined by '-'.
    if (ExpandMacros("<Date=6>.log", "\\", false, true) == expected) return;
  }
  ADD_FAILURE() << ExpandMacros("<Date=6>.log", "\\", false, true);
}

// SetUp left the install folder empty, so "<InstallDir>" expands to nothing, the text keeps only
// "\\app.exe", and the macro's name is listed; a filled folder such as "<WinDir>" lists none.
TEST_F(PathsMacros, MissingInstallFolderIsReported) {
  const MacroExpansion e = ExpandMacrosChecked("<InstallDir>app.exe", "\\", true, true);
  EXPECT_EQ(e.text, "\\app.exe");
  ASSERT_EQ(e.emptyFolders.size(), 1u);
  EXPECT_EQ(e.emptyFolders[0], "<InstallDir>");
  EXPECT_TRUE(ExpandMacrosChecked("<WinDir>a.exe", "\\", true, true).emptyFolders.empty());
}

// The current folder is restored before any expectation runs, so a failure cannot leave the
// process in the temp folder.
TEST_F(PathsMacros, RelativePartsAgainstTheCurrentFolder) {
  char saved[MAX_PATH + 1] = {};
  ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
  const std::string temp = TempDir(false);
  ASSERT_TRUE(SetCurrentDirectoryA(temp.c_str()));
  const std::string single = ExpandMacros("sub\\..\\a.exe", "\\", true, true);
  const std::string list = ExpandMacros("|..\\b|c|", "\\", true, true);
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(single, temp + "\\a.exe");
  // Only the list item with ".." is resolved against the current folder; the bare item "c" is kept
  // as written.
  EXPECT_EQ(list, "|" + Parent(temp) + "\\b|c|");
}

}  // namespace
