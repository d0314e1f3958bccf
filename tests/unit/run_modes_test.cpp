// Run-mode naming rules, the self-removal script and the workspace name.
#include <gtest/gtest.h>

#include <string>

#include "stub/delete_script.h"
#include "stub/run_modes.h"
#include "stub/workspace.h"

namespace {

TEST(RunModes, ClassNames) {
  EXPECT_EQ(StubClassNameFor(false, "C:\\dl\\setup.exe"), "C:\\dl\\setup.exe");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\agent.exe"), ".AutoUpdate.agent");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\X_agent.exe"), ".AutoUpdate.X_agent");
  EXPECT_EQ(StubClassNameFor(true, "C:\\prog\\agent.v2.exe"), ".AutoUpdate.agent.v2");
  EXPECT_EQ(AgentCopyClassName("agent.exe"), ".AutoUpdate.X_agent");
}

TEST(RunModes, AgentNames) {
  EXPECT_TRUE(IsPlainAgentName("AGENT.exe", " agent.exe "));
  EXPECT_FALSE(IsPlainAgentName("X_agent.exe", "agent.exe"));
  EXPECT_TRUE(IsAgentCopyName("x_Agent.EXE", "agent.exe"));
  EXPECT_FALSE(IsAgentCopyName("agent.exe", "agent.exe"));
  // Without an agent name in the package nothing is an agent file.
  EXPECT_FALSE(IsPlainAgentName("setup.exe", ""));
  EXPECT_FALSE(IsAgentCopyName("setup.exe", ""));
}

// The script's shape: a counter, a jump over the one-second pause, then the attempt loop; the
// line order matters to cmd, so the whole text is compared.
TEST(DeleteScript, AgentCopyLoopsBoundedAndDeletesItself) {
  std::string agent =
      DeleteScript("C:\\p\\X_a.exe", "C:\\p", "C:\\T\\_DEL_ME_7.BAT", false, "\"");
  EXPECT_EQ(agent,
            "SET ONDRIX_TRIES=1\r\n"
            "GOTO START\r\n"
            ":PAUSE\r\n"
            "SET /A ONDRIX_TRIES+=1\r\n"
            "ping -n 2 127.0.0.1 >NUL\r\n"
            ":START\r\n"
            "DEL \"C:\\p\\X_a.exe\"\r\n"
            "IF exist \"C:\\p\\X_a.exe\" IF %ONDRIX_TRIES% LSS 60 GOTO PAUSE\r\n"
            "DEL \"C:\\T\\_DEL_ME_7.BAT\"\r\n");
}

TEST(DeleteScript, CdCopyRemovesItsFolderWithTheSameBound) {
  std::string cd = DeleteScript("C:\\T\\SETUP_1\\Y_s.exe", "C:\\T\\SETUP_1",
                                "C:\\T\\_DEL_ME_7.BAT", true, "", 3);
  std::string tail = cd.substr(cd.find(":START"));
  EXPECT_EQ(tail,
            ":START\r\n"
            "DEL C:\\T\\SETUP_1\\Y_s.exe\r\n"
            "IF exist C:\\T\\SETUP_1\\Y_s.exe IF %ONDRIX_TRIES% LSS 3 GOTO PAUSE\r\n"
            "RD C:\\T\\SETUP_1\r\n"
            "DEL C:\\T\\_DEL_ME_7.BAT\r\n");
}

// "%" would start a variable in the script and name another file.
TEST(DeleteScript, PercentInPathsIsDoubled) {
  std::string script = DeleteScript("C:\\100%\\X_a.exe", "C:\\100%", "C:\\T\\b%x.BAT",
                                    true, "\"");
  EXPECT_NE(script.find("DEL \"C:\\100%%\\X_a.exe\"\r\n"), std::string::npos);
  EXPECT_NE(script.find("RD \"C:\\100%%\"\r\n"), std::string::npos);
  EXPECT_NE(script.find("DEL \"C:\\T\\b%%x.BAT\"\r\n"), std::string::npos);
}

TEST(DeleteScript, NameCarriesTheProcessId) {
  EXPECT_EQ(DeleteScriptName("C:\\T\\", 4242), "C:\\T\\_DEL_ME_4242.BAT");
  EXPECT_NE(DeleteScriptName("C:\\T\\", 1), DeleteScriptName("C:\\T\\", 2));
}

TEST(WorkspaceName, UsesTheTimeOfDayWord) {
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A210000u), "C:\\T\\SETUP_0");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A21ABCDu), "C:\\T\\SETUP_43981");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x0000FFFFu), "C:\\T\\SETUP_65535");
}

}  // namespace
