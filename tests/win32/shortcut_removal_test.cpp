// Removing the shortcuts an update names: a ".lnk" file in a shortcut folder goes; whatever
// else a settings file names stays.
#include "agent/shortcut_removal_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paths/shell_folders_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// Each test gets a fresh tree under the temporary folder with Desktop\Acme inside, and folders_
// names only Desktop as a shortcut folder. Files outside Desktop therefore serve as victims that
// must survive.
class ShortcutRemovalTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_shortcuts";
    // Clearing first removes whatever an interrupted earlier run left, so ForceDirectories starts
    // from nothing.
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_ + "\\Desktop\\Acme"));
    folders_ = {root_ + "\\Desktop"};
  }
  void TearDown() override { DeleteTree(root_, true); }
  // Writes a one-byte file at the path relative to root_ and returns the full path, so a case can
  // name it and later check it.
  std::string Plant(const std::string& relative) {
    const std::string path = root_ + "\\" + relative;
    EXPECT_TRUE(WriteFileData(path, "x", 0, false)) << path;
    return path;
  }
  std::string root_;
  std::vector<std::string> folders_;
};

TEST_F(ShortcutRemovalTest, OnlyShortcutsInsideTheFoldersGo) {
  const std::string shortcut = Plant("Desktop\\Acme.lnk");
  const std::string deeper = Plant("Desktop\\Acme\\Check for updates.lnk");
  const std::string victim = Plant("victim.txt");
  const std::string outsideLnk = Plant("victim.lnk");
  ASSERT_TRUE(CreateDirectoryA((root_ + "\\Desktop\\folder.lnk").c_str(), nullptr));
  struct Case {
    const char* what;
    std::string named;  // what the settings file names
    std::string file;   // what must go or stay
    bool removed;
  };
  // Only files ending in .lnk under a listed folder, at any depth, may be removed. Every other
  // case names something that must stay: a file that is not .lnk, a .lnk outside the folder, a
  // ".." path that climbs out to one, an alternate stream on the Acme folder, and a folder with a
  // .lnk name.
  const Case cases[] = {
      {"a shortcut", shortcut, shortcut, true},
      {"one deeper", deeper, deeper, true},
      {"another file", victim, victim, false},
      {"a shortcut outside", outsideLnk, outsideLnk, false},
      {"climbing out", root_ + "\\Desktop\\..\\victim.lnk", outsideLnk, false},
      {"a stream", root_ + "\\Desktop\\Acme:x.lnk", root_ + "\\Desktop\\Acme", false},
      {"a folder named like a shortcut", root_ + "\\Desktop\\folder.lnk",
       root_ + "\\Desktop\\folder.lnk", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveShortcutFile(c.named, folders_), c.removed) << c.what;
    // The file in question is checked directly. INVALID_FILE_ATTRIBUTES means it is gone, so every
    // refused case must leave its target in place.
    EXPECT_EQ(GetFileAttributesA(c.file.c_str()) == INVALID_FILE_ATTRIBUTES, c.removed) << c.what;
  }
}

TEST_F(ShortcutRemovalTest, TheShellNamesItsShortcutFolders) {
  const std::vector<std::string> folders = ShortcutFolders();
  // ShortcutFolders must list the desktop as SpecialFolderLookup reports it. Each entry must lack
  // a final backslash, the form WithBackslash(..., false) gives, so the strings compare equal.
  const std::string desktop = WithBackslash(SpecialFolderLookup(16), false);  // the user's
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(std::find(folders.begin(), folders.end(), desktop), folders.end()) << desktop;
  for (const std::string& folder : folders) EXPECT_NE(folder.back(), '\\') << folder;
}

}  // namespace
