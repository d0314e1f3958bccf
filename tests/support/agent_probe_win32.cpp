// Test driver for the agent's downloads: opens an agent package as the program package, points
// the agent at a folder and runs DownloadFileAU once (and, when asked, the eligibility chain on
// its result), writing what happened to a result file, one "key=value" line each.
//   agent_probe --result=F --agent=AGENT.exe --folder=DIR [--location=URL] [--name=NAME]
//               [--kind=1|2|3] [--test-mode-url=DIR] [--chain] [--log] [--keep=FILE]
// The location defaults to the package's update URL and the name to its information file;
// --test-mode-url puts the agent into test mode with that location; --log writes the agent log
// beside this program. An update or inform file goes into the agent's download folder, as in a
// cycle, which is removed again at the end: --keep copies what was fetched to FILE first.
//   agent_probe --result=F --agent=AGENT.exe --folder=DIR --cycles=N [--unelevated] [--log]
// runs up to N probes in this one process, as an agent copy's ticks would: each downloads the
// information file, runs the eligibility chain and, when it passes, the update cycle, which
// installs through the stub's own installer (the setup's engine is started). It stops after an
// installed update; the result holds one "cycle=STAGE,INSTALLED" line per probe.
// --unelevated puts the rules of a program with the user's normal rights in place: Wine reports
// every process as elevated and reads every file back as the user's, so only under those rules
// can a folder or file of an earlier probe be shown to be ours.
#include <windows.h>

#include <string>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/download_au_win32.h"
#include "agent/download_folder_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/update_cycle_win32.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "stub/update_installer_win32.h"
#include "support_win32.h"
#include "util/debug_log_win32.h"
#include "util/token_rights_win32.h"

namespace {

// Probes as the agent copy's ticks make them, with the installer its run mode hands in.
std::string RunCycles(int cycles) {
  SetUpdateInstaller(InstallUpdate);
  std::string out;
  for (int i = 0; i < cycles; ++i) {
    std::string error;
    const bool infoOk = DownloadFileAU(ProgramPackage().UpdateUrl(),
                                       ProgramPackage().InfoFileName(), dkInfo, error);
    int stage = -1;
    std::string reason;
    const bool installed = GetOkToPerformAU(infoOk, stage, reason) && PerformAutoUpdate();
    out += "cycle=" + std::to_string(stage) + "," + std::to_string(installed) + "\n";
    if (installed) break;
  }
  return out + "end=1\n";
}

std::string Run(const support::Args& args) {
  OpenProgramPackage(args.Value("--agent"));
  SetAgentFolder(args.Value("--folder"));
  SetAgentLogEnabled(args.Has("--log"));
  static const TTokenRights unelevated{false, false, true};
  if (args.Has("--unelevated")) SetTokenRightsForTest(&unelevated);
  if (args.Has("--cycles")) return RunCycles(args.Int("--cycles", 1));
  if (args.Has("--test-mode-url")) {
    AgentState().testMode = true;
    AgentState().testModeUrl = args.Value("--test-mode-url");
  }
  std::string location = args.Value("--location", ProgramPackage().UpdateUrl());
  std::string name = args.Value("--name", ProgramPackage().InfoFileName());
  auto kind = static_cast<TDownloadKind>(args.Int("--kind", dkInfo));
  std::string error;
  bool ok = false;
  std::string out;
  if (kind == dkUpdate || kind == dkInform) {
    TDownloadFolder folder;
    if (!folder.Create(error)) return "folder=" + support::Escape(error) + "\nend=1\n";
    TFetchResult result = DownloadFileAU(location, name, kind, folder.FileFor(kind), error);
    ok = result == TFetchResult::Fetched;
    out += std::string("result=") +
           (ok ? "fetched" : result == TFetchResult::Rejected ? "rejected" : "failed") + "\n";
    if (ok && args.Has("--keep"))
      CopyFileA(folder.FileFor(kind).c_str(), args.Value("--keep").c_str(), FALSE);
  } else {
    ok = DownloadFileAU(location, name, kind, error);
  }
  out += "ok=" + std::to_string(ok) + "\nerror=" + support::Escape(error) + "\n";
  if (args.Has("--chain")) {
    int stage = -1;
    std::string reason;
    GetOkToPerformAU(ok, stage, reason);
    out += "stage=" + std::to_string(stage) + "\nreason=" + reason + "\n";
  }
  return out + "end=1\n";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  BindConsole();
  support::Args args;
  if (!args.Has("--result") || !args.Has("--agent") || !args.Has("--folder")) return 4;
  std::string out = Run(args);
  FreeWinINet();
  FreeProgramPackage();
  return support::WriteBytes(args.Value("--result"), out, false) ? 0 : 1;
}
