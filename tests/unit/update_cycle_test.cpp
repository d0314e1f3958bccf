// The update cycle's texts, shutdown method and running state on plain values.
#include "agent/update_cycle.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Each text names itself, so a result shows which keys it was built from.
std::string KeyText(const std::string& key) {
  // Each known key maps to a bracketed text holding its number, with PROG_NAME where the program
  // name goes; an unknown key shows as "<key?>" so a wrong lookup stands out in a result.
  static const std::map<std::string, std::string> texts = {
      {"s11", "[11 PROG_NAME]"}, {"s12", "[12]"}, {"s13", "[13]"}, {"s14", "[14 PROG_NAME]"},
      {"s18", "[18]"},           {"s19", "[19]"}, {"s20", "[20 PROG_NAME]"}};
  auto it = texts.find(key);
  return it == texts.end() ? "<" + key + "?>" : it->second;
}

// DownloadText joins the s11 text, with the name put in, to one second part: without force,
// confirmInstall picks s13 over s12; with force, it picks s19 over s18.
TEST(UpdateCycleTexts, DownloadTextPicksItsSecondPartBySwitches) {
  struct Case {
    bool confirmInstall, force;
    const char* expected;
  } cases[] = {
      {false, false, "[11 Acme][12]"},
      {true, false, "[11 Acme][13]"},
      {false, true, "[11 Acme][18]"},
      {true, true, "[11 Acme][19]"},
  };
  for (const Case& c : cases) {
    TCycleSwitches s;
    s.confirmInstall = c.confirmInstall;
    s.confirmDownloadForce = c.force;
    EXPECT_EQ(DownloadText(s, &KeyText, "Acme"), c.expected) << c.confirmInstall << c.force;
  }
}

// The install text is s14 by default and switches to s20 once confirmInstallForce is set.
TEST(UpdateCycleTexts, InstallTextIsTheNoticeWhenForced) {
  TCycleSwitches s;
  EXPECT_EQ(InstallText(s, &KeyText, "Acme"), "[14 Acme]");
  s.confirmInstallForce = true;
  EXPECT_EQ(InstallText(s, &KeyText, "Acme"), "[20 Acme]");
}

TEST(UpdateCycleTexts, ProgramNameReplacesEveryExactOccurrence) {
  EXPECT_EQ(WithProgramName("PROG_NAME and PROG_NAME, not prog_name", "X"),
            "X and X, not prog_name");
  // A name that holds the placeholder itself is put in once, not expanded again.
  EXPECT_EQ(WithProgramName("<PROG_NAME>", "PROG_NAME 2"), "<PROG_NAME 2>");
  EXPECT_EQ(WithProgramName("no name", ""), "no name");
}

// Only the five exact texts map to a method; a change of case, a trailing blank or a changed
// spelling all give Other.
TEST(UpdateCycleShutDown, MethodsAreMatchedExactly) {
  struct Case {
    const char* text;
    TShutDownMethod method;
  } cases[] = {
      {"Issue a Message Box", TShutDownMethod::ShowMessageBox},
      {"Using WM_CLOSE", TShutDownMethod::Close},
      {"Using WM_QUIT", TShutDownMethod::Quit},
      {"Using Terminate Process", TShutDownMethod::Terminate},
      {"Don't Shut Down", TShutDownMethod::DontShutDown},
      {"using wm_close", TShutDownMethod::Other},
      {"Using WM_CLOSE ", TShutDownMethod::Other},
      {"Dont Shut Down", TShutDownMethod::Other},
      {"", TShutDownMethod::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(ShutDownMethodOf(c.text), c.method) << c.text;
}

// A product counts as ended only when it was still running before the shutdown and is not running
// now; a restart is wanted only when RestartWanted's first argument is true and the state is
// rsEnded.
TEST(UpdateCycleShutDown, OnlyAProductThatRanAndEndedIsRestarted) {
  struct Case {
    TRunningState before;
    bool runningNow;
    TRunningState after;
  } cases[] = {
      {rsNotRunning, false, rsNotRunning},
      // Started meanwhile by someone else: this cycle did not stop it.
      {rsNotRunning, true, rsNotRunning},
      {rsStillRunning, true, rsStillRunning},
      {rsStillRunning, false, rsEnded},
  };
  for (const Case& c : cases) {
    TRunningState after = StateAfterShutDown(c.before, c.runningNow);
    EXPECT_EQ(after, c.after) << c.before << c.runningNow;
    EXPECT_EQ(RestartWanted(true, after), c.after == rsEnded);
    EXPECT_FALSE(RestartWanted(false, after));
  }
}

TEST(UpdateCycleCommands, ArgumentsOfTheEngineAndTheAgentRestart) {
  // The info file path is wrapped in quotes, so blanks in it survive as one argument.
  EXPECT_EQ(OriginalInfoFileParameter("C:\\Program Files\\Acme\\Product.info"),
            "/OriginalInfoFile=\"C:\\Program Files\\Acme\\Product.info\"");
  // The text passed in follows /TRANSIENT= unchanged, after the fixed switches.
  EXPECT_EQ(AgentRestartArguments("|255|1|255|255|255|0|255|255|"),
            "/_ZZ=99 /WAIT=10 /TRANSIENT=|255|1|255|255|255|0|255|255|");
}

}  // namespace
