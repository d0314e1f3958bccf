/*
 * Turns settings text and cycle state into plain decisions and strings, without touching the
 * system. It covers the shutdown method, the running-state transition, the restart choice, the
 * question texts built from keyed texts, and the command-line arguments.
 */
#include "agent/update_cycle.h"

#include "util/text.h"

TShutDownMethod ShutDownMethodOf(const std::string& text) {
  struct Name {
    const char* text;
    TShutDownMethod method;
  };
  static const Name names[] = {
      {"Issue a Message Box", TShutDownMethod::ShowMessageBox},
      {"Using WM_CLOSE", TShutDownMethod::Close},
      {"Using WM_QUIT", TShutDownMethod::Quit},
      {"Using Terminate Process", TShutDownMethod::Terminate},
      {"Don't Shut Down", TShutDownMethod::DontShutDown},
  };
  // The search is a linear, exact match, so "using wm_close" or a text with a trailing blank
  // yields Other.
  for (const Name& n : names)
    if (text == n.text) return n.method;
  return TShutDownMethod::Other;
}

// Only Retry leaves the offer unmade; Ended and Refused both count as made.
bool OfferCountsAsMade(TCycleEnd end) { return end != TCycleEnd::Retry; }

TRunningState StateAfterShutDown(TRunningState before, bool runningNow) {
  // Only StillRunning can change: it becomes rsEnded when the product no longer runs. NotRunning
  // stays NotRunning even if the product is running now.
  return before == rsStillRunning && !runningNow ? rsEnded : before;
}

bool RestartWanted(bool restartSwitch, TRunningState state) {
  return restartSwitch && state == rsEnded;
}

std::string WithProgramName(const std::string& text, const std::string& programName) {
  return ReplaceAll(text, "PROG_NAME", programName);
}

std::string DownloadText(const TCycleSwitches& switches, TTextSource texts,
                         const std::string& programName) {
  const bool forced = switches.confirmDownloadForce;
  // For example, confirmInstall without force picks s13, and neither switch picks s12.
  const char* second =
      switches.confirmInstall ? (forced ? "s19" : "s13") : (forced ? "s18" : "s12");
  // The name is replaced after the two texts are joined, so PROG_NAME is replaced in either part.
  return WithProgramName(texts("s11") + texts(second), programName);
}

std::string InstallText(const TCycleSwitches& switches, TTextSource texts,
                        const std::string& programName) {
  return WithProgramName(texts(switches.confirmInstallForce ? "s20" : "s14"), programName);
}

std::string OriginalInfoFileParameter(const std::string& infoFilePath) {
  return "/OriginalInfoFile=\"" + infoFilePath + "\"";
}

std::string AgentRestartArguments(const std::string& transientList) {
  return "/_ZZ=99 /WAIT=10 /TRANSIENT=" + transientList;
}
