#include "util/instance_lock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InstanceLockName, KeepsEveryKeyApartInANameAnObjectMayCarry) {
  const std::string longPath = "C:\\" + std::string(250, 'a') + "\\setup.exe";
  const std::string longOther = "C:\\" + std::string(250, 'a') + "\\other.exe";
  struct Case {
    const char* what;
    std::string key, expected;
  };
  const Case cases[] = {
      {"a path: backslashes become slashes, letters upper case", "C:\\Dl\\Setup.exe",
       "C:/DL/SETUP.EXE"},
      {"an agent class", ".AutoUpdate.X_agent", ".AUTOUPDATE.X_AGENT"},
      {"other characters stay", "C:\\a & b\\%x%.exe", "C:/A & B/%X%.EXE"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceLockName(c.key), c.expected) << c.what;
  // Too long: cut, with a hash of the whole, so two long paths that differ only at their end
  // still differ, and the same path in other letter case is the same name.
  const std::string a = InstanceLockName(longPath), b = InstanceLockName(longOther);
  EXPECT_EQ(a.size(), 200u);
  EXPECT_EQ(a.substr(0, 10), "C:/AAAAAAA");
  EXPECT_NE(a, b);
  std::string upper = longPath;
  for (char& ch : upper) ch = char(toupper(ch));
  EXPECT_EQ(InstanceLockName(upper), a);
}

TEST(OtherInstanceRuns, NeedsTheWindowAndALockOfOurs) {
  using L = TLockState;
  struct Case {
    const char* what;
    bool window;
    L lock;
    bool runs;
  };
  const Case cases[] = {
      {"window and a trusted lock: another instance", true, L::OtherInstance, true},
      {"a squatted window, the lock was free", true, L::Ours, false},
      {"a squatted window, lock unprovable", true, L::Unknown, false},
      {"lock alone: the other has no window (yet or any more)", false, L::OtherInstance, false},
      {"nothing at all", false, L::Ours, false},
  };
  for (const Case& c : cases) EXPECT_EQ(OtherInstanceRuns(c.window, c.lock), c.runs) << c.what;
}

}  // namespace
