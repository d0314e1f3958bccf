// Command tail, switch lookup and switch removal.
#include "util/switches.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Name = "setup.exe";
const std::string Path = "C:\\Down Loads\\setup.exe";

struct TailCase {
  std::string line;
  std::string tail;
};

TEST(CommandTail, StripsTheProgramName) {
  const TailCase cases[] = {
      {"\"C:\\Down Loads\\setup.exe\"", ""},
      {"\"C:\\Down Loads\\setup.exe\" ", ""},
      {"C:\\Down Loads\\setup.exe /hide", "/hide"},
      {"\"C:\\Down Loads\\SETUP.EXE\"  /hide /SleepX=3 ", "/hide /SleepX=3"},
      // A single character left after the name is no tail.
      {"C:\\Down Loads\\setup.exe x", ""},
      {"C:\\Down Loads\\setup.exe xy", "xy"},
      // Neither the name nor the path appears: the whole line is the tail.
      {"other.exe /a", "other.exe /a"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandTail(c.line, Name, Path), c.tail) << c.line;
}

TEST(CommandTail, FallsBackToThePath) {
  // The file name is not found as such (an 8.3 start), but the full path is.
  EXPECT_EQ(CommandTail("pre C:\\S\\SETUP~1.EXE /x", "other.exe", "C:\\S\\SETUP~1.EXE"),
            "pre  /x");
}

const std::string CdTail =
    "/SpanCdLvl=2 /SpanDiskFName1=\"C:\\My Cd\\setup.exe.001\" "
    "/OriginExe=\"D:\\setup.exe\"";

struct ValueCase {
  std::string tail;
  std::string name;
  std::string value;
};

TEST(SwitchValue, ReadsValues) {
  const ValueCase cases[] = {
      {CdTail, "/SpanDiskFName1=", "C:\\My Cd\\setup.exe.001"},
      {CdTail, "/OriginExe=", "D:\\setup.exe"},
      {CdTail, "/SpanCdLvl=", "2"},
      {CdTail, "/SpanCdLvl", "2"},  // the "=" is added
      {"/sleepx=5", "/SleepX=", "5"},
      {"/SLEEPX = 7 /hide", "/SleepX=", "7"},  // blanks before "=" are squeezed
      {"-Mode=fast -x=1", "-Mode=", "fast"},
      {"/Mode=fast", "-Mode=", "<none>"},      // the switch character must match
      {"/a=1 /ab=2", "/ab=", "2"},
      {"/a=", "/a=", "<none>"},                // present but empty
      {"", "/a=", "<none>"},
      {"/path=C:\\a b/c /next=1", "/path=", "C:\\a b/c"},  // a "/" inside a value stays
  };
  for (const auto& c : cases)
    EXPECT_EQ(SwitchValue(c.tail, c.name, "<none>"), c.value) << c.tail << " | " << c.name;
}

TEST(SwitchInt, ParsesOrDefaults) {
  EXPECT_EQ(SwitchInt("", "/SleepX=", -1), -1);
  EXPECT_EQ(SwitchInt("/SleepX=abc", "/SleepX=", -1), -1);
  EXPECT_EQ(SwitchInt("/SleepX=12x", "/SleepX=", -1), -1);
  EXPECT_EQ(SwitchInt("/SleepX=0", "/SleepX=", -1), 0);
  EXPECT_EQ(SwitchInt("/sleepx=-4", "/SleepX=", -1), -4);
  EXPECT_EQ(SwitchInt("/Big=9000000000", "/Big=", 0), 9000000000LL);
}

TEST(HasSwitch, NeedsTheWholeSwitch) {
  EXPECT_TRUE(HasSwitch("/hide", "/hide"));
  EXPECT_TRUE(HasSwitch("/a=1 /HIDE /b", "/hide"));
  EXPECT_FALSE(HasSwitch("/a /b", " /hide "));
  EXPECT_FALSE(HasSwitch("/hidden", "/hide"));
  EXPECT_FALSE(HasSwitch("/hide=1", "/hide"));
  EXPECT_FALSE(HasSwitch("", "/hide"));
}

struct RemoveCase {
  std::string text;
  std::string name;
  std::string result;
};

TEST(RemoveSwitch, DeletesUpToTheNextSlash) {
  const RemoveCase cases[] = {
      {"a /SpanCdLvl=2 /x", "/SpanCdLvl=", "a /x"},
      {"a /SpanCdLvl=2", "/SpanCdLvl=", "a "},
      {"a /spancdlvl=2 /x", "/SpanCdLvl=", "a /spancdlvl=2 /x"},  // case-sensitive
      {"a /x", "/SpanCdLvl=", "a /x"},
      // A value holding "/" is cut there; the rest stays.
      {"/p=C:/dir/f /x", "/p=", "/dir/f /x"},
      {"/a=1 /a=2", "/a=", "/a=2"},  // only the first occurrence
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveSwitch(c.text, c.name), c.result) << c.text << " | " << c.name;
}

TEST(RemoveSwitch, CleansTheCdRelaunchTail) {
  std::string params = SpanRelaunchParameters("/hide", "E:\\setup.exe", 0x1a4);
  EXPECT_EQ(params, "/hide /SpanCdLvl=2 /SpanHold=420 /SpanDiskFName1=\"E:\\setup.exe.001\" "
                    "/OriginExe=\"E:\\setup.exe\"");
  EXPECT_EQ(SwitchValue(params, "/SpanDiskFName1=", ""), "E:\\setup.exe.001");
  EXPECT_EQ(SwitchInt(params, "/SpanCdLvl=", 1), 2);
  EXPECT_EQ(SwitchInt(params, "/SpanHold=", 0), 420);
  std::string cleaned = RemoveSwitch(
      RemoveSwitch(RemoveSwitch(params, "/SpanCdLvl="), "/SpanHold="), "/SpanDiskFName1=");
  EXPECT_EQ(cleaned, "/hide /OriginExe=\"E:\\setup.exe\"");
}

TEST(SpanRelaunchParameters, EmptyTailIsTrimmed) {
  EXPECT_EQ(SpanRelaunchParameters("", "C:\\a\\s.exe", 8),
            "/SpanCdLvl=2 /SpanHold=8 /SpanDiskFName1=\"C:\\a\\s.exe.001\" /OriginExe=\"C:\\a\\s.exe\"");
}

}  // namespace
