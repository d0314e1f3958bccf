#pragma once
// The update cycle's decisions on plain values: the texts of its questions, the shutdown
// method, the product's running state and the command lines it starts.
#include <string>

#include "agent/cycle_end.h"

// [NewSetup] ShutDownMethod, compared exactly (letter case included): any other text stops
// nothing but still waits for the product to end.
// (ShowMessageBox, not MessageBox: in Win32 files that name is the macro MessageBoxA.)
enum class TShutDownMethod { Other, ShowMessageBox, Close, Quit, Terminate, DontShutDown };
TShutDownMethod ShutDownMethodOf(const std::string& text);

// The product's state during one cycle.
enum TRunningState : int { rsNotRunning = 0, rsStillRunning = 1, rsEnded = 2 };
// The state after the shutdown step, from the state before it and whether the product runs now.
TRunningState StateAfterShutDown(TRunningState before, bool runningNow);
// The product is started again only when it ran and this cycle ended it.
bool RestartWanted(bool restartSwitch, TRunningState state);

// The switches that shape the texts (their effective values).
struct TCycleSwitches {
  bool confirmDownload = false;
  bool confirmDownloadForce = false;
  bool confirmInstall = false;
  bool confirmInstallForce = false;
};

// [AutoUpdate] text by key ("s11" …); the caller reads the settings file.
using TTextSource = std::string (*)(const std::string& key);

// s11 followed by s13 (install question to come) or s12; the forced download notice takes
// s19 and s18 instead. "PROG_NAME" becomes programName.
std::string DownloadText(const TCycleSwitches& switches, TTextSource texts,
                         const std::string& programName);
// s14, or s20 for the forced install notice; "PROG_NAME" becomes programName.
std::string InstallText(const TCycleSwitches& switches, TTextSource texts,
                        const std::string& programName);
// Every "PROG_NAME" (exact case) replaced.
std::string WithProgramName(const std::string& text, const std::string& programName);

// The arguments that tell the setup engine which information file describes the update.
std::string OriginalInfoFileParameter(const std::string& infoFilePath);
// The arguments that start the plain agent again after an update: it waits for this copy to
// end, makes a new copy and hands on the override list.
std::string AgentRestartArguments(const std::string& transientList);
