#include "stub/workspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Creation answers in order, then Created; records the names it was asked for.
struct FakeDisk {
  std::vector<FolderCreation> answers;
  std::vector<std::string> asked;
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
  CreateFreshFolder([&] { return "n" + std::to_string(n++); },
                    [&](const std::string& name) { return disk.Create(name); });
  EXPECT_EQ(disk.asked, (std::vector<std::string>{"n0", "n1"}));
}

TEST(WorkspaceNames, AlternativeAndProbeFolders) {
  EXPECT_EQ(AlternativeWorkspaceName("D:\\TEMP", "12345"), "D:\\TEMP_12345");
  EXPECT_EQ(AlternativeWorkspaceName("D:\\TEMP\\TEMP", "100000"), "D:\\TEMP\\TEMP_100000");
  // "D:\TEMP" itself only while it does not exist and only on the first try.
  EXPECT_EQ(ProbeFolderName("D:\\", false, 0, "11111"), "D:\\TEMP");
  EXPECT_EQ(ProbeFolderName("D:\\", false, 1, "11111"), "D:\\TEMP\\TEMP11111");
  EXPECT_EQ(ProbeFolderName("D:\\", true, 0, "22222"), "D:\\TEMP\\TEMP22222");
}

}  // namespace
