#include "util/safe_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Creation answers in order, then Created; records the names it was asked for.
struct FakeDisk {
  std::vector<FolderCreation> answers;
  std::vector<std::string> asked;
  // After the scripted answers run out, every further name is reported as Created, so a case
  // scripts only the answers it needs before success.
  FolderCreation Create(const std::string& name) {
    asked.push_back(name);
    if (asked.size() > answers.size()) return FolderCreation::Created;
    return answers[asked.size() - 1];
  }
};

TEST(CreateFreshFolder, TakesTheFirstNameThatIsNew) {
  using F = FolderCreation;
  struct Case {
    const char* what;
    std::vector<F> answers;
    std::string expected;
    size_t asked;
  };
  // An Exists answer moves on to a newly drawn name, while Failed ends the search at once with an
  // empty result. With a limit of 4, ten Exists answers stop after four names.
  const Case cases[] = {
      {"new at once", {}, "n0", 1},
      {"taken names are skipped, never reused", {F::Exists, F::Exists}, "n2", 3},
      {"another failure stops at once", {F::Exists, F::Failed}, "", 2},
      {"every name taken ends after the limit", std::vector<F>(10, F::Exists), "", 4},
  };
  for (const Case& c : cases) {
    FakeDisk disk{c.answers, {}};
    int n = 0;
    std::string got = CreateFreshFolder([&] { return "n" + std::to_string(n++); },
                                        [&](const std::string& name) { return disk.Create(name); },
                                        4);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(disk.asked.size(), c.asked) << c.what;
  }
}

TEST(CreateFreshFolder, DrawsANewNameForEachTry) {
  FakeDisk disk{{FolderCreation::Exists}, {}};
  int n = 0;
  // Without a limit argument the default still allows a second try after one Exists, and that try
  // draws n1 instead of asking for n0 again.
  CreateFreshFolder([&] { return "n" + std::to_string(n++); },
                    [&](const std::string& name) { return disk.Create(name); });
  EXPECT_EQ(disk.asked, (std::vector<std::string>{"n0", "n1"}));
}

// The disk of ClaimFolder: which names exist, which of them reclaim can remove.
struct ClaimDisk {
  std::vector<std::string> existing;
  std::vector<std::string> removable;
  std::vector<std::string> log;
  static bool Has(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& s : list)
      if (s == name) return true;
    return false;
  }
  FolderCreation Create(const std::string& name) {
    log.push_back("create " + name);
    if (Has(existing, name)) return FolderCreation::Exists;
    existing.push_back(name);
    return FolderCreation::Created;
  }
  // Reclaim succeeds only for names listed as removable, and it drops the name from existing so
  // that the next create of it succeeds.
  bool Reclaim(const std::string& name) {
    log.push_back("reclaim " + name);
    if (!Has(removable, name)) return false;
    std::erase(existing, name);
    return true;
  }
};

TEST(ClaimFolder, TakesTheWantedNameOnlyWhenItIsNewOrOurOwnAndGone) {
  struct Case {
    const char* what;
    std::vector<std::string> existing, removable;
    std::string expected;
    std::vector<std::string> log;
  };
  // ClaimFolder first creates the wanted name. Only on Exists does it call reclaim, and only a
  // successful reclaim leads to a second create of the same name. Otherwise it moves to drawn
  // names, which are skipped when they exist and never reclaimed, as f0 in the last case shows
  // even though it is removable.
  const Case cases[] = {
      {"free name", {}, {}, "W", {"create W"}},
      {"our leftover, cleared", {"W"}, {"W"}, "W", {"create W", "reclaim W", "create W"}},
      {"a link, somebody else's or not emptied: fresh name",
       {"W"},
       {},
       "f0",
       {"create W", "reclaim W", "create f0"}},
      {"fresh names taken too are skipped",
       {"W", "f0"},
       {"f0"},
       "f1",
       {"create W", "reclaim W", "create f0", "create f1"}},
  };
  for (const Case& c : cases) {
    ClaimDisk disk{c.existing, c.removable, {}};
    int n = 0;
    std::string got = ClaimFolder(
        "W", [&](const std::string& name) { return disk.Create(name); },
        [&](const std::string& name) { return disk.Reclaim(name); },
        [&] { return "f" + std::to_string(n++); });
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(disk.log, c.log) << c.what;
  }
}

TEST(ClaimFolder, AFailedCreationIsNotReclaimed) {
  std::vector<std::string> reclaimed;
  std::string got = ClaimFolder(
      "W", [](const std::string&) { return FolderCreation::Failed; },
      [&](const std::string& name) {
        reclaimed.push_back(name);
        return true;
      },
      [] { return std::string("f"); });
  EXPECT_EQ(got, "");
  EXPECT_TRUE(reclaimed.empty());
}

TEST(FreshFolderName, EightHexDigitsAfterTheBase) {
  // The suffix is the number as eight lowercase hex digits with leading zeros, joined to the base
  // with _.
  EXPECT_EQ(FreshFolderName("C:\\T\\SETUP_5", 0), "C:\\T\\SETUP_5_00000000");
  EXPECT_EQ(FreshFolderName("SETUP_5", 0xDEADBEEFu), "SETUP_5_deadbeef");
}

TEST(IsSafeParent, NobodyButTheTrustedMayChangeTheFolder) {
  using E = AccessEntryFacts;
  const uint32_t readOnly = 0x001200A9;   // read, list, traverse, read attributes and rights
  const uint32_t modify = 0x001301BF;     // what "Modify" grants: includes delete and add
  const uint32_t addFolder = 0x00000004;  // what a drive root grants its users
  const uint32_t genericWrite = 0x40000000;
  struct Case {
    const char* what;
    FolderFacts facts;
    bool expected;
  };
  // Going by the case names, FolderFacts holds link, owned by the user, has an access list, then
  // the entries. Each entry holds allow, applies only to what is created inside, mask and trusted
  // holder. A folder is safe only if it is no link, is owned, has a list, and no allowing entry
  // for an untrusted holder that applies to the folder itself carries a changing right.
  const Case cases[] = {
      {"owner-only", {false, true, true, {{true, false, 0x1F01FF, true}}}, true},
      {"others may read", {false, true, true, {{true, false, readOnly, false}}}, true},
      {"a link", {true, true, true, {}}, false},
      {"owned by another user", {false, false, true, {}}, false},
      {"no access list grants everyone", {false, true, false, {}}, false},
      {"others may modify", {false, true, true, {{true, false, modify, false}}}, false},
      {"others may add folders", {false, true, true, {{true, false, addFolder, false}}}, false},
      {"others have generic write", {false, true, true, {{true, false, genericWrite, false}}},
       false},
      {"others' rights only for what is created inside",
       {false, true, true, {{true, true, modify, false}}},
       true},
      {"a denying entry grants nothing", {false, true, true, {{false, false, modify, false}}},
       true},
      {"one bad entry among good ones",
       {false, true, true, {E{true, false, 0x1F01FF, true}, E{true, false, modify, false}}},
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeParent(c.facts), c.expected) << c.what;
}

// Each right that lets a holder change the folder, granted alone to somebody else, makes it
// unsafe; the rights that only read leave it safe. The values are the system's, written out
// here so that a right dropped from the mask shows.
TEST(IsSafeParent, EveryRightThatChangesTheFolderRefusesAlone) {
  struct Case {
    const char* right;
    uint32_t mask;
    bool safe;
  };
  const Case cases[] = {
      {"FILE_ADD_FILE", 0x00000002, false},
      {"FILE_ADD_SUBDIRECTORY", 0x00000004, false},
      {"FILE_DELETE_CHILD", 0x00000040, false},
      {"DELETE", 0x00010000, false},
      {"WRITE_DAC", 0x00040000, false},
      {"WRITE_OWNER", 0x00080000, false},
      {"GENERIC_ALL", 0x10000000, false},
      {"GENERIC_WRITE", 0x40000000, false},
      {"FILE_LIST_DIRECTORY", 0x00000001, true},
      {"FILE_READ_EA", 0x00000008, true},
      {"FILE_TRAVERSE", 0x00000020, true},
      {"FILE_READ_ATTRIBUTES", 0x00000080, true},
      {"READ_CONTROL", 0x00020000, true},
      {"SYNCHRONIZE", 0x00100000, true},
      {"GENERIC_READ", 0x80000000, true},
      {"GENERIC_EXECUTE", 0x20000000, true},
  };
  // Each right is tried twice: granted to another holder it must give the listed verdict, and
  // granted to a trusted holder it must always leave the folder safe.
  for (const Case& c : cases) {
    FolderFacts others{false, true, true, {{true, false, c.mask, false}}};
    EXPECT_EQ(IsSafeParent(others), c.safe) << c.right;
    FolderFacts trusted{false, true, true, {{true, false, c.mask, true}}};
    EXPECT_TRUE(IsSafeParent(trusted)) << c.right << " granted to the trusted";
  }
}

TEST(ReuseOrFreshFolder, ReusesTheWantedNameOnlyWhenItIsOurs) {
  using F = FolderCreation;
  struct Case {
    const char* what;
    std::vector<F> answers;  // for the wanted name, then the fresh ones
    bool ours;               // what reuse says of the wanted name
    std::string expected;
    bool reused;
    std::vector<std::string> asked;
  };
  // Reuse is asked only when the wanted name exists. If it says the folder is ours, the name is
  // returned as it is and reused is set; otherwise fresh names follow as in CreateFreshFolder. A
  // Failed wanted name moves on to a fresh name and is never reused, and a Failed fresh name ends
  // with an empty result.
  const Case cases[] = {
      {"new at once", {}, false, "w", false, {"w"}},
      {"left by an earlier run and ours: taken as it is", {F::Exists}, true, "w", true, {"w"}},
      {"taken by anything else: a fresh name", {F::Exists}, false, "n0", false, {"w", "n0"}},
      {"fresh names that exist are passed over",
       {F::Exists, F::Exists},
       false,
       "n1",
       false,
       {"w", "n0", "n1"}},
      {"a failed creation is not reused", {F::Failed, F::Failed}, true, "", false, {"w", "n0"}},
  };
  for (const Case& c : cases) {
    FakeDisk disk{c.answers, {}};
    std::vector<std::string> reuseAsked;
    int n = 0;
    // Starting at the opposite of the expected value means the check below passes only if
    // ReuseOrFreshFolder writes reused.
    bool reused = !c.reused;
    std::string got = ReuseOrFreshFolder(
        "w", [&](const std::string& name) { return disk.Create(name); },
        [&](const std::string& name) {
          reuseAsked.push_back(name);
          return c.ours;
        },
        [&] { return "n" + std::to_string(n++); }, reused, 4);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(reused, c.reused) << c.what;
    EXPECT_EQ(disk.asked, c.asked) << c.what;
    // Only a name that exists is ever offered for reuse, and only the wanted one.
    for (const std::string& name : reuseAsked) EXPECT_EQ(name, "w") << c.what;
    EXPECT_LE(reuseAsked.size(), 1u) << c.what;
  }
}

TEST(StableFolderName, SameForTheSameKeyDifferentOtherwise) {
  // The name is the base, _ and eight characters derived from the whole key. The key's parts are
  // not merely joined, since TOKEN\nsetup.exe and TOKENsetup.exe must give different names.
  const std::string a = StableFolderName("T\\DOWNLOAD", "TOKEN\nsetup.exe");
  EXPECT_EQ(a, StableFolderName("T\\DOWNLOAD", "TOKEN\nsetup.exe"));
  EXPECT_EQ(a.size(), std::string("T\\DOWNLOAD_").size() + 8);
  EXPECT_EQ(a.rfind("T\\DOWNLOAD_", 0), 0u);
  const char* others[] = {"TOKEN\nsetup2.exe", "TOKEN2\nsetup.exe", "TOKEN\n", "",
                          "TOKENsetup.exe"};
  for (const char* key : others) EXPECT_NE(StableFolderName("T\\DOWNLOAD", key), a) << key;
  // A fixed value: a later run of another build must find the folder of this one.
  EXPECT_EQ(StableFolderName("B", ""), "B_811c9dc5");
}

TEST(IsSafeToContinue, OnlyAPlainFileNobodyElseCanChange) {
  using E = AccessEntryFacts;
  const uint32_t full = 0x1F01FF;
  const uint32_t writeData = 0x00000002;
  // ours passes IsSafeParent on its own: it is not a link, it is owned, and its one full-control
  // entry is for a trusted holder.
  const FolderFacts ours{false, true, true, {E{true, false, full, true}}};
  struct Case {
    const char* what;
    FolderFacts facts;
    bool isFolder;
    uint32_t links;
    bool expected;
  };
  // Beyond the folder facts, the target must not be a folder and must have exactly one name, so
  // link counts of 0 and 2 are both refused.
  const Case cases[] = {
      {"a plain file of ours", ours, false, 1, true},
      {"a second name elsewhere (hard link)", ours, false, 2, false},
      {"no name left", ours, false, 0, false},
      {"a folder", ours, true, 1, false},
      {"a link", {true, true, true, {E{true, false, full, true}}}, false, 1, false},
      {"owned by another user", {false, false, true, {E{true, false, full, true}}}, false, 1,
       false},
      {"others may write it", {false, true, true, {E{true, false, writeData, false}}}, false, 1,
       false},
      {"no access list", {false, true, false, {}}, false, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSafeToContinue(c.facts, c.isFolder, c.links), c.expected) << c.what;
}

}  // namespace
