/*
 * Checks IsRemovableShortcut, which admits a path only when it names a .lnk file below one of the
 * given shortcut folders, compared without regard to letter case. The cases try forms that could
 * reach outside those folders or name something other than a plain file: parent and dot steps,
 * doubled or forward separators, shares, device prefixes, streams, wildcards, trailing dots,
 * relative and overlong paths. Empty entries and a drive root never count as shortcut folders.
 */
#include "agent/shortcut_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entries may end with a backslash or not; the empty entry and the root must match nothing.
const std::vector<std::string> Folders = {
    "C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\",
    "C:\\Users\\Ann\\Desktop",
    "",      // a folder the shell did not know
    "C:\\",  // never a shortcut folder
};

TEST(IsRemovableShortcut, OnlyALnkFileInsideAShortcutFolder) {
  struct Case {
    const char* what;
    std::string path;
    bool removable;
  };
  const std::string startMenu = "C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
  const Case cases[] = {
      {"startup shortcut", startMenu + "\\Programs\\Startup\\Acme.lnk", true},
      {"all users' start menu, other letter case", "c:\\programdata\\MICROSOFT\\Windows\\"
       "Start Menu\\Programs\\Acme\\Check for updates.LNK", true},
      {"desktop", "C:\\Users\\Ann\\Desktop\\Acme.lnk", true},
      {"not a shortcut", "C:\\Users\\Ann\\Desktop\\report.docx", false},
      {"a system file", "C:\\Windows\\System32\\drivers\\etc\\hosts", false},
      {"a shortcut elsewhere", "C:\\Windows\\Acme.lnk", false},
      {"a root is no folder of shortcuts", "C:\\Acme.lnk", false},
      {"climbing out", "C:\\Users\\Ann\\Desktop\\..\\..\\..\\Windows\\x.lnk", false},
      {"a dot step", "C:\\Users\\Ann\\Desktop\\.\\Acme.lnk", false},
      {"dots and blanks only", "C:\\Users\\Ann\\Desktop\\. .\\Acme.lnk", false},
      {"a name the system strips", "C:\\Users\\Ann\\Desktop\\Acme.lnk.", false},
      {"a doubled backslash", "C:\\Users\\Ann\\Desktop\\\\Acme.lnk", false},
      {"a network share", "\\\\evil\\share\\Desktop\\Acme.lnk", false},
      {"a device path", "\\\\?\\C:\\Users\\Ann\\Desktop\\Acme.lnk", false},
      {"a stream of a folder", "C:\\Users\\Ann\\Desktop:x.lnk", false},
      {"a stream of a file", "C:\\Users\\Ann\\Desktop\\a.txt:b.lnk", false},
      {"forward slashes", "C:/Users/Ann/Desktop/Acme.lnk", false},
      {"a folder's name as the prefix of another", "C:\\Users\\Ann\\Desktop2\\Acme.lnk", false},
      {"the folder itself", "C:\\Users\\Ann\\Desktop", false},
      {"only the extension", "C:\\Users\\Ann\\Desktop\\.lnk", false},
      {"a wildcard", "C:\\Users\\Ann\\Desktop\\*.lnk", false},
      {"a relative path", "Desktop\\Acme.lnk", false},
      {"empty", "", false},
      {"too long", "C:\\Users\\Ann\\Desktop\\" + std::string(240, 'a') + ".lnk", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRemovableShortcut(c.path, Folders), c.removable) << c.what;
}

// An empty list, or one holding only entries that can never be shortcut folders, including a
// relative one, admits no path.
TEST(IsRemovableShortcut, NoFoldersAdmitNothing) {
  EXPECT_FALSE(IsRemovableShortcut("C:\\Users\\Ann\\Desktop\\Acme.lnk", {}));
  EXPECT_FALSE(IsRemovableShortcut("C:\\Users\\Ann\\Desktop\\Acme.lnk", {"", "C:\\", "Desktop"}));
}

}  // namespace
