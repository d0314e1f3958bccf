/*
 * Checks how FindShellFolder picks each shell folder from an injected ShellSystem. A shell answer
 * is used only when it exists as a folder, and the user folder, the folder holding profiles and
 * the all-users folder are derived as existing parents of those answers. Otherwise the result is a
 * path under the owner's profile folder or under the Windows folder. FakeShell answers from maps,
 * reports existence from a set and records every lookup id, so a test can also check which lookups
 * were made.
 */
#include "paths/shell_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/text.h"

namespace {

// A system described by its shell answers and the folders that exist; records the lookups.
struct FakeShell {
  // An id missing from either map makes its lookup return an empty string.
  std::map<int, std::string> folders;   // SHGetFolderPath answers
  std::map<int, std::string> specials;  // SHGetSpecialFolderPath answers
  // Only paths in this set count as folders, so a shell answer that is not listed here is passed
  // over.
  std::set<std::string> existing;
  std::string windows = "C:\\WINDOWS";
  // Names the profile folder under Profiles in the fall-back paths; unsafe values are tried in
  // OwnerNameNeverLeavesProfiles.
  std::string owner = "Ann";
  // Both lookup kinds append their id here in call order; the existence, Windows-folder and owner
  // callbacks are not recorded.
  std::vector<int> asked;

  // The callbacks capture this by pointer, so the FakeShell must outlive the returned system, and
  // edits made to its fields after this call show in later lookups.
  ShellSystem System() {
    ShellSystem s;
    s.folderLookup = [this](int id) {
      asked.push_back(id);
      auto it = folders.find(id);
      return it == folders.end() ? std::string() : it->second;
    };
    s.specialLookup = [this](int id) {
      asked.push_back(id);
      auto it = specials.find(id);
      return it == specials.end() ? std::string() : it->second;
    };
    s.isFolder = [this](const std::string& p) { return existing.count(p) > 0; };
    s.windowsDir = [this] { return windows; };
    s.registeredOwner = [this] { return owner; };
    return s;
  }
  std::string Find(ShellFolder f) { return FindShellFolder(f, System()); }
};

struct FolderCase {
  ShellFolder folder;
  const char* expected;
};

void ExpectFolders(FakeShell& shell, std::initializer_list<FolderCase> cases) {
  for (const FolderCase& c : cases) {
    EXPECT_EQ(shell.Find(c.folder), c.expected) << static_cast<int>(c.folder);
  }
}

// A profile where every shell answer exists, along with each parent the code derives: the user
// folder, the folder holding profiles, the all-users folder and its parent.
FakeShell ProfileSystem() {
  FakeShell s;
  s.folders = {{Csidl::PersonalCreate, "C:\\Users\\Ann\\Documents"},
               {Csidl::AppDataCreate, "C:\\Users\\Ann\\AppData\\Roaming"},
               {Csidl::LocalAppDataCreate, "C:\\Users\\Ann\\AppData\\Local"},
               {Csidl::CommonAppDataCreate, "C:\\DS\\All Users\\Application Data"},
               {Csidl::CommonDocumentsCreate, "C:\\DS\\All Users\\Documents"}};
  s.specials = {{Csidl::StartMenu, "C:\\Users\\Ann\\SM"},
                {Csidl::Programs, "C:\\Users\\Ann\\SM\\Programs"},
                {Csidl::DesktopDirectory, "C:\\Users\\Ann\\Desktop"},
                {Csidl::CommonStartMenu, "C:\\DS\\All Users\\SM"},
                {Csidl::CommonPrograms, "C:\\DS\\All Users\\SM\\Programs"},
                {Csidl::CommonDesktopDirectory, "C:\\DS\\All Users\\Desktop"}};
  for (const auto& m : {s.folders, s.specials}) {
    for (const auto& [id, path] : m) s.existing.insert(path);
  }
  // The user folder is the parent of the Documents answer, and the all-users folder is the parent
  // of the common application data answer.
  s.existing.insert({"C:\\Users\\Ann", "C:\\Users", "C:\\DS\\All Users", "C:\\DS"});
  return s;
}

TEST(ShellFolders, ShellAnswersAndTheirParents) {
  FakeShell s = ProfileSystem();
  ExpectFolders(s, {
      {ShellFolder::UserDir, "C:\\Users\\Ann"},
      {ShellFolder::DocumentsAndSettingsDir, "C:\\Users"},
      {ShellFolder::AllUsersDir, "C:\\DS\\All Users"},
      {ShellFolder::UserAppDataDir, "C:\\Users\\Ann\\AppData\\Roaming"},
      {ShellFolder::UserLocalAppDataDir, "C:\\Users\\Ann\\AppData\\Local"},
      {ShellFolder::MyDocumentsDir, "C:\\Users\\Ann\\Documents"},
      {ShellFolder::AllUsersAppDataDir, "C:\\DS\\All Users\\Application Data"},
      {ShellFolder::AllUsersDocumentsDir, "C:\\DS\\All Users\\Documents"},
      {ShellFolder::UserStartMenuDir, "C:\\Users\\Ann\\SM"},
      {ShellFolder::UserStartProgramMenuDir, "C:\\Users\\Ann\\SM\\Programs"},
      {ShellFolder::UserDesktopDir, "C:\\Users\\Ann\\Desktop"},
      {ShellFolder::AllUsersStartMenuDir, "C:\\DS\\All Users\\SM"},
      {ShellFolder::AllUsersStartProgramMenuDir, "C:\\DS\\All Users\\SM\\Programs"},
      {ShellFolder::AllUsersDesktopDir, "C:\\DS\\All Users\\Desktop"},
  });
}

// With no shell answers, user folders are formed under the owner's profile folder when it exists,
// and shared folders under the Windows folder; DocumentsAndSettingsDir is then the profile folder
// itself, not its parent.
TEST(ShellFolders, WithoutShellFoldersTheProfileUnderWindows) {
  FakeShell s;
  // Application data and My Documents paths are returned under the profile without existing, while
  // menu and desktop folders must exist to be used there.
  s.existing = {"C:\\WINDOWS", "C:\\WINDOWS\\Profiles\\Ann", "C:\\WINDOWS\\Profiles\\Ann\\Start Menu"};
  ExpectFolders(s, {
      {ShellFolder::UserDir, "C:\\WINDOWS\\Profiles\\Ann"},
      {ShellFolder::DocumentsAndSettingsDir, "C:\\WINDOWS\\Profiles\\Ann"},
      {ShellFolder::UserAppDataDir, "C:\\WINDOWS\\Profiles\\Ann\\Application Data"},
      {ShellFolder::UserLocalAppDataDir, "C:\\WINDOWS\\Profiles\\Ann\\Application Data"},
      {ShellFolder::MyDocumentsDir, "C:\\WINDOWS\\Profiles\\Ann\\My Documents"},
      {ShellFolder::AllUsersDir, "C:\\WINDOWS"},
      {ShellFolder::AllUsersAppDataDir, "C:\\WINDOWS\\Application Data"},
      {ShellFolder::AllUsersDocumentsDir, "C:\\WINDOWS\\Documents"},
      // The user's own menu folder exists; the others fall to the all-users folder.
      {ShellFolder::UserStartMenuDir, "C:\\WINDOWS\\Profiles\\Ann\\Start Menu"},
      {ShellFolder::UserStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
      {ShellFolder::UserDesktopDir, "C:\\WINDOWS\\Desktop"},
      {ShellFolder::AllUsersStartMenuDir, "C:\\WINDOWS\\Start Menu"},
      {ShellFolder::AllUsersStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
      {ShellFolder::AllUsersDesktopDir, "C:\\WINDOWS\\Desktop"},
  });
  // Without the profile folder, the user folders drop to the Windows folder as well.
  s.existing.erase("C:\\WINDOWS\\Profiles\\Ann");
  ExpectFolders(s, {{ShellFolder::UserAppDataDir, "C:\\WINDOWS\\Application Data"},
                    {ShellFolder::UserDir, "C:\\WINDOWS"}});
}

// Shell answers that are not existing folders are ignored, and the results are formed under the
// Windows folder instead.
TEST(ShellFolders, AnswersThatDoNotExistFallBack) {
  FakeShell s = ProfileSystem();
  s.existing = {"C:\\WINDOWS"};
  s.windows = "C:\\WINDOWS\\";  // a trailing backslash is not doubled
  ExpectFolders(s, {
      {ShellFolder::UserDir, "C:\\WINDOWS"},
      {ShellFolder::MyDocumentsDir, "C:\\WINDOWS\\My Documents"},
      {ShellFolder::UserStartMenuDir, "C:\\WINDOWS\\Start Menu"},
      {ShellFolder::AllUsersDesktopDir, "C:\\WINDOWS\\Desktop"},
  });
  // My Documents exists but its parent does not: the profile fall-back, not the lookup.
  s.existing.insert("C:\\Users\\Ann\\Documents");
  ExpectFolders(s, {{ShellFolder::UserDir, "C:\\WINDOWS"},
                    {ShellFolder::DocumentsAndSettingsDir, "C:\\WINDOWS"}});
  // Up one level only: the profile folder exists, the one holding all profiles does not.
  s.existing.insert("C:\\Users\\Ann");
  // Parents are checked one level at a time: the user folder now exists and is used, but the
  // folder above it does not, so DocumentsAndSettingsDir still falls back.
  ExpectFolders(s, {{ShellFolder::UserDir, "C:\\Users\\Ann"},
                    {ShellFolder::DocumentsAndSettingsDir, "C:\\WINDOWS"}});
}

// On current systems the all-users folder is the parent of C:\\ProgramData: the drive root,
// which must keep its backslash ("C:" alone is drive C's current folder).
TEST(ShellFolders, AllUsersAtADriveRootKeepsTheRootsBackslash) {
  // Only common application data is answered, so AllUsersDir is its parent, and the all-users menu
  // and desktop paths are formed under that root with a single separator.
  FakeShell s;
  s.folders = {{Csidl::CommonAppDataCreate, "C:\\ProgramData"}};
  s.existing = {"C:\\ProgramData", "C:\\", "C:\\WINDOWS"};
  ExpectFolders(s, {
      {ShellFolder::AllUsersDir, "C:\\"},
      {ShellFolder::AllUsersStartMenuDir, "C:\\Start Menu"},
      {ShellFolder::AllUsersDesktopDir, "C:\\Desktop"},
  });
}

// A profile folder named in code page 932 with "ソ" (0x83 0x5C) at its end: the parent lookup
// must neither cut that character nor take its second byte for a separator.
TEST(ShellFolders, ParentOfADoubleByteNameStaysWhole) {
  // The lead-byte table is process-wide; it is saved and restored at the end so later tests keep
  // their setting.
  const TLeadBytes before = ActiveLeadBytes();
  SetActiveLeadBytes(LeadBytesForCodePage(932));
  // The last byte of this name equals a backslash, so a byte-wise search for the last separator
  // would split the character.
  const std::string user = "C:\\Users\\\x83\x5C";
  FakeShell s;
  s.folders = {{Csidl::PersonalCreate, user + "\\Documents"},
               {Csidl::CommonAppDataCreate, "C:\\\x95\x5C\\Data"}};
  // The user folder and the all-users folder both end in such a two-byte name and exist, so each
  // parent shows where the search stopped.
  s.existing = {user + "\\Documents", user, "C:\\Users", "C:\\\x95\x5C\\Data",
                "C:\\\x95\x5C"};
  ExpectFolders(s, {
      {ShellFolder::UserDir, user.c_str()},
      {ShellFolder::DocumentsAndSettingsDir, "C:\\Users"},
      {ShellFolder::AllUsersDir, "C:\\\x95\x5C"},
  });
  SetActiveLeadBytes(before);
}

// Empty, parent-step, nested and absolute owner names never form a profile folder, even where a
// matching path exists, so UserDir stays the Windows folder.
TEST(ShellFolders, OwnerNameNeverLeavesProfiles) {
  FakeShell s;
  s.existing = {"C:\\WINDOWS", "C:\\WINDOWS\\Profiles", "C:\\WINDOWS\\Profiles\\..",
                "C:\\WINDOWS\\Profiles\\a\\b"};
  for (const char* owner : {"", "..", "a\\b", "C:\\x"}) {
    s.owner = owner;
    EXPECT_EQ(s.Find(ShellFolder::UserDir), "C:\\WINDOWS") << owner;
  }
}

TEST(ShellFolders, FallBacksAreFormedOnlyWhenNeeded) {
  FakeShell s = ProfileSystem();
  s.Find(ShellFolder::UserStartMenuDir);
  // The all-users folders come from a lookup that creates folders: not asked for here.
  EXPECT_EQ(s.asked, std::vector<int>{Csidl::StartMenu});
  s.asked.clear();
  // Each desktop folder asks only its own special id, in call order.
  s.Find(ShellFolder::UserDesktopDir);
  s.Find(ShellFolder::AllUsersDesktopDir);
  EXPECT_EQ(s.asked, (std::vector<int>{Csidl::DesktopDirectory, Csidl::CommonDesktopDirectory}));
}

}  // namespace
