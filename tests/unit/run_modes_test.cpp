// Run-mode naming rules, the self-removal script and the workspace name.
#include <gtest/gtest.h>

#include <string>

#include "stub/delete_script.h"
#include "stub/run_modes.h"
#include "stub/workspace.h"

namespace {

// Without the flag the class name is the full path. With it, the name is .AutoUpdate. plus the
// file name with only its last extension removed, so agent.v2.exe gives agent.v2.
// AgentCopyClassName puts X_ before the name.
TEST(RunModes, ClassNames) {
  EXPECT_EQ(StubClassNameFor(false, "C:\\dl\\setup.exe"), "C:\\dl\\setup.exe");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\agent.exe"), ".AutoUpdate.agent");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\X_agent.exe"), ".AutoUpdate.X_agent");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\agent.v2.exe"), ".AutoUpdate.agent.v2");
  EXPECT_EQ(AgentCopyClassName("agent.exe"), ".AutoUpdate.X_agent");
}

TEST(RunModes, AgentNames) {
  // Names compare without regard to case, and the package's agent name is trimmed of blanks. A
  // copy's name is the agent name with an X_ prefix.
  EXPECT_TRUE(IsPlainAgentName("AGENT.exe", " agent.exe "));
  EXPECT_FALSE(IsPlainAgentName("X_agent.exe", "agent.exe"));
  EXPECT_TRUE(IsAgentCopyName("x_Agent.EXE", "agent.exe"));
  EXPECT_FALSE(IsAgentCopyName("agent.exe", "agent.exe"));
  // Without an agent name in the package nothing is an agent file.
  EXPECT_FALSE(IsPlainAgentName("setup.exe", ""));
  EXPECT_FALSE(IsAgentCopyName("setup.exe", ""));
}

namespace {

// The fields, in order, are the file to delete, its folder, the script, the script's folder and
// the system folder with its trailing backslash.
TDeleteScriptPaths ScriptPaths(const std::string& exe, const std::string& folder) {
  return {exe, folder, "C:\\T\\_DEL_ME_7_0000ABCD\\_DEL_ME_.BAT", "C:\\T\\_DEL_ME_7_0000ABCD",
          "C:\\Windows\\system32\\"};
}

}  // namespace

// The script's shape: a counter, a jump over the one-second pause, then the attempt loop; the
// line order matters to cmd, so the whole text is compared.
TEST(DeleteScript, AgentCopyLoopsBoundedAndDeletesItselfAndItsFolder) {
  // Here false leaves out the RD of the file's folder and the quote argument wraps every path.
  // Without a count the loop allows 60 tries: DEL runs with the counter at 1 to 60.
  std::string agent = DeleteScript(ScriptPaths("C:\\p\\X_a.exe", "C:\\p"), false, "\"");
  EXPECT_EQ(agent,
            "CD /D \"C:\\Windows\\system32\"\r\n"
            "SET ONDRIX_TRIES=1\r\n"
            "GOTO START\r\n"
            ":PAUSE\r\n"
            "SET /A ONDRIX_TRIES+=1\r\n"
            "\"C:\\Windows\\system32\\ping.exe\" -n 2 127.0.0.1 >NUL\r\n"
            ":START\r\n"
            "DEL \"C:\\p\\X_a.exe\"\r\n"
            "IF exist \"C:\\p\\X_a.exe\" IF %ONDRIX_TRIES% LSS 60 GOTO PAUSE\r\n"
            "DEL \"C:\\T\\_DEL_ME_7_0000ABCD\\_DEL_ME_.BAT\" & "
            "RD \"C:\\T\\_DEL_ME_7_0000ABCD\"\r\n");
}

TEST(DeleteScript, CdCopyRemovesItsFolderWithTheSameBound) {
  // With true the file's folder is removed after the loop, and an empty quote writes every path
  // bare. The count 3 means DEL runs with the counter at 1, 2 and 3 before the script goes on.
  std::string cd =
      DeleteScript(ScriptPaths("C:\\T\\SETUP_1\\Y_s.exe", "C:\\T\\SETUP_1"), true, "", 3);
  std::string tail = cd.substr(cd.find(":PAUSE"));
  EXPECT_EQ(tail,
            ":PAUSE\r\n"
            "SET /A ONDRIX_TRIES+=1\r\n"
            "C:\\Windows\\system32\\ping.exe -n 2 127.0.0.1 >NUL\r\n"
            ":START\r\n"
            "DEL C:\\T\\SETUP_1\\Y_s.exe\r\n"
            "IF exist C:\\T\\SETUP_1\\Y_s.exe IF %ONDRIX_TRIES% LSS 3 GOTO PAUSE\r\n"
            "RD C:\\T\\SETUP_1\r\n"
            "DEL C:\\T\\_DEL_ME_7_0000ABCD\\_DEL_ME_.BAT & RD C:\\T\\_DEL_ME_7_0000ABCD\r\n");
}

// Inside the script's quotes "&", "(", ")", "@", "^" and blanks are plain characters; only "%"
// would still start a variable and name another file, so it is doubled.
TEST(DeleteScript, PathsAreWrittenQuotedWithPercentDoubled) {
  struct Case {
    std::string path;
    std::string written;
  };
  const Case cases[] = {
      {"C:\\Users\\Ann Lee\\X_a.exe", "\"C:\\Users\\Ann Lee\\X_a.exe\""},
      {"C:\\A & B\\X_a.exe", "\"C:\\A & B\\X_a.exe\""},
      {"C:\\x (1)\\@y^z\\X_a.exe", "\"C:\\x (1)\\@y^z\\X_a.exe\""},
      {"C:\\100%\\X_a.exe", "\"C:\\100%%\\X_a.exe\""},
      {"C:\\%TEMP%\\X_a.exe", "\"C:\\%%TEMP%%\\X_a.exe\""},
  };
  for (const Case& c : cases) {
    std::string script = DeleteScript(ScriptPaths(c.path, "C:\\p"), false, "\"");
    // The same written form must appear both in the DEL line and in the IF exist test that decides
    // whether to loop again.
    EXPECT_NE(script.find("\r\nDEL " + c.written + "\r\n"), std::string::npos) << c.path;
    EXPECT_NE(script.find("\r\nIF exist " + c.written + " IF"), std::string::npos) << c.path;
  }
  // The folder, the script and the script folder follow the same quoting rule: the % in the folder
  // is doubled, and the & in the script's folder stays inside quotes.
  TDeleteScriptPaths odd = ScriptPaths("C:\\p\\X_a.exe", "C:\\100%");
  odd.Script = "C:\\T & U\\_DEL_ME_1_1\\_DEL_ME_.BAT";
  odd.ScriptFolder = "C:\\T & U\\_DEL_ME_1_1";
  std::string script = DeleteScript(odd, true, "\"");
  EXPECT_NE(script.find("\r\nRD \"C:\\100%%\"\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nDEL \"C:\\T & U\\_DEL_ME_1_1\\_DEL_ME_.BAT\" & RD "
                        "\"C:\\T & U\\_DEL_ME_1_1\"\r\n"),
            std::string::npos);
}

TEST(DeleteScript, CommandRunsTheSystemInterpreterOnTheScriptInItsFolder) {
  // The path itself never stands on the command line, where a "%" in it could not be escaped.
  EXPECT_EQ(DeleteScriptCommand("C:\\Windows\\system32\\"),
            "\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\".\\_DEL_ME_.BAT\"\"");
}

TEST(DeleteScript, FolderBaseCarriesTheProcessId) {
  // The base is the temporary folder followed by _DEL_ME_ and the process id in decimal.
  EXPECT_EQ(DeleteScriptFolderBase("C:\\T\\", 4242), "C:\\T\\_DEL_ME_4242");
}

TEST(WorkspaceName, UsesTheTimeOfDayWord) {
  // Only the low 16 bits of the value are used, written in decimal: 0x5A21ABCD gives 0xABCD =
  // 43981, and 0x5A210000 gives 0.
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A210000u), "C:\\T\\SETUP_0");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A21ABCDu), "C:\\T\\SETUP_43981");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x0000FFFFu), "C:\\T\\SETUP_65535");
}

}  // namespace

namespace {

struct PlaceCase {
  const char* exe;
  bool place;
};

TEST(SpanCopyRule, OnlyAYCopyInsideAWorkspaceUnderTheTemporaryFolder) {
  const std::string temp = "C:\\Users\\u\\Temp\\";
  // A place qualifies only as the temporary folder, then SETUP_ with a short run of digits and
  // optionally _ plus exactly eight hex digits, then a file whose name starts with Y_ and has more
  // after it. Case does not matter. No digits, six digits, seven hex digits, a non-hex letter,
  // another prefix or an extra folder level all fail.
  const PlaceCase cases[] = {
      {"C:\\Users\\u\\Temp\\SETUP_1234\\Y_setup.exe", true},
      {"c:\\users\\U\\temp\\setup_1234\\y_Setup.EXE", true},
      {"C:\\Users\\u\\Temp\\SETUP_65535_0a1b2c3d\\Y_setup.exe", true},
      // Ordinary starts: the file the user runs, wherever it lies.
      {"C:\\Users\\u\\Downloads\\setup.exe", false},
      {"C:\\Users\\u\\Downloads\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_1234\\setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_1234\\Y_", false},
      // Folders that are not workspace names, or not directly in the temporary folder.
      {"C:\\Users\\u\\Temp\\SETUP_\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_123456\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_12x\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_12_0a1b2c3\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\SETUP_12_0a1b2c3g\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\DOWNLOAD_0a1b2c3d\\Y_setup.exe", false},
      {"C:\\Users\\u\\Temp\\x\\SETUP_1234\\Y_setup.exe", false},
      {"D:\\SETUP_1234\\Y_setup.exe", false},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(IsSpanCopyPlace(c.exe, temp), c.place) << c.exe;
}

TEST(SpanCopyRule, TheSwitchesNeedEveryProof) {
  // All eight combinations of the three proofs are tried, and only bits == 7, with all three set,
  // turns the switches on.
  for (int bits = 0; bits < 8; ++bits) {
    const bool levelTwo = bits & 1, place = bits & 2, proven = bits & 4;
    EXPECT_EQ(SpanSwitchesCount(levelTwo, place, proven), bits == 7) << bits;
  }
}

}  // namespace
