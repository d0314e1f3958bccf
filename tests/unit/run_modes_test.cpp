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

TEST(DeleteScript, AgentCopyHasFourLinesCdCopyFive) {
  std::string agent = DeleteScript("C:\\p\\X_a.exe", "C:\\p", "C:\\T\\_DEL_ME_.BAT", false, "\"");
  EXPECT_EQ(agent,
            ":START\r\n"
            "DEL \"C:\\p\\X_a.exe\"\r\n"
            "IF exist \"C:\\p\\X_a.exe\" GOTO START\r\n"
            "DEL \"C:\\T\\_DEL_ME_.BAT\"\r\n");
  std::string cd = DeleteScript("C:\\T\\SETUP_1\\Y_s.exe", "C:\\T\\SETUP_1", "C:\\T\\_DEL_ME_.BAT",
                                true, "");
  EXPECT_EQ(cd,
            ":START\r\n"
            "DEL C:\\T\\SETUP_1\\Y_s.exe\r\n"
            "IF exist C:\\T\\SETUP_1\\Y_s.exe GOTO START\r\n"
            "RD C:\\T\\SETUP_1\r\n"
            "DEL C:\\T\\_DEL_ME_.BAT\r\n");
}

TEST(WorkspaceName, UsesTheTimeOfDayWord) {
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A210000u), "C:\\T\\SETUP_0");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x5A21ABCDu), "C:\\T\\SETUP_43981");
  EXPECT_EQ(WorkspaceName("C:\\T\\", 0x0000FFFFu), "C:\\T\\SETUP_65535");
}

}  // namespace
