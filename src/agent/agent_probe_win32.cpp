// The probe of a counted agent tick.
#include "agent/agent_probe_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/inform_cycle_win32.h"
#include "agent/probe_texts.h"
#include "agent/test_mode_win32.h"
#include "agent/update_cycle_win32.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// A manual check's result box comes after its window has had a moment to show the end of the
// transfer.
constexpr int64_t ManualReportDelayMs = 1000;

uint8_t Charset() { return static_cast<uint8_t>(Original::CharSet()); }

// The information file; its error text is what a manual check reports.
bool DownloadInfo(std::string& errorText) {
  HostNotify(40, 1);
  const TGFileInfo& package = ProgramPackage();
  bool ok = DownloadFileAU(package.UpdateUrl(), package.InfoFileName(), dkInfo, errorText);
  HostNotify(40, 2);
  return ok;
}

// True when the update was installed: the agent is then to be restarted.
bool RunCycle(TCycleEnd& end) {
  if (Info::AutoInform()) {
    PerformAutoInform(end);
    return false;
  }
  return PerformAutoUpdate(end);
}

void ReportManualCheck(const std::string& infoError, int stage, const std::string& reason) {
  TManualFacts facts;
  facts.testMode = AgentState().testMode;
  facts.connected = InternetConnected(facts.connectionReason);
  ConsolePidLine(" TestMode=" + BoolText(facts.testMode) +
                 " InternetConnected=" + BoolText(facts.connected));
  facts.infoError = infoError;
  facts.s2 = Original::AutoUpdateText("s2");
  facts.s21 = Original::AutoUpdateText("s21");
  facts.developerMode = DeveloperMode();
  facts.stage = stage;
  facts.reason = reason;
  TManualReport report = ManualCheckReport(facts);
  if (report.kind == mrNothingFound)
    AttentionBox(1, report.text, Original::Attention(), Original::BtnText(), Charset(), 0);
  else
    ErrorBox(0, report.text, Original::Error(), Original::BtnText(), Charset());
}

}  // namespace

TShotStatus ShotTimeStatus() {
  TAgentState& state = AgentState();
  TShotInputs in;
  in.probeEnabled = state.probeEnabled;
  in.forceProbe = state.forceProbe;
  in.testMode = state.testMode;
  in.storedInterval = Original::ProbeSecondsInterval();
  in.now = NowSeconds();
  in.last = Original::ProbeSecondsLast();
  TShotStatus status = ShotTimeStatusFor(in);
  state.forceProbe = false;
  return status;
}

void AskBeforeCheckDialog(TShotStatus& status) {
  TCheckQuestion q;
  q.location = CheckTestMode(true) ? AgentState().testModeUrl : ProgramPackage().UpdateUrl();
  q.s22 = Original::AutoUpdateText("s22");
  q.s23 = Original::AutoUpdateText("s23");
  q.s24 = Original::AutoUpdateText("s24");
  q.testMode = CheckTestMode(true);
  q.programName = Original::ProgramName();
  if (!ConfirmBox(1, CheckQuestionText(q), Original::Confirm(), Original::BtnText(), Charset(), 0))
    status = ssNone;
}

void PerformShot() {
  TAgentState& state = AgentState();
  ConsolePidLine(" Fire  " + DateTimeText(" ", NowDate()));
  CheckTestMode(true);
  bool found = false;
  state.phase = apInfo;
  std::string infoError;
  bool infoOk = DownloadInfo(infoError);
  // Written whatever the download gave, so that a failing server is asked again only after
  // the interval.
  Original::SetProbeSecondsLast(NowSeconds());
  int stage = 0;
  std::string reason;
  if (GetOkToPerformAU(infoOk, stage, reason)) {
    found = true;
    // Taken before the cycle: the setup it runs may rewrite the information file.
    const int32_t stamp = Info::Stamp();
    // Written once the user refused or the cycle ended, not before: an update whose download
    // failed on the way is tried again at the next probe instead of being "too early".
    TCycleEnd end = TCycleEnd::Ended;
    const bool installed = RunCycle(end);
    if (OfferCountsAsMade(end)) {
      Original::SetReAskSecondsLast(NowSeconds());
      Original::SetStamp(stamp);
    }
    if (installed) ReStartAutoUpdateExe();
  }
  if (state.manualMode != 1) return;
  WaitYield(0, ManualReportDelayMs);
  if (HWND window = AgentWindow().window) ShowWindow(window, SW_HIDE);
  if (!found) ReportManualCheck(infoError, stage, reason);
}

void JustDownloadInfoFile() {
  std::string errorText;
  DownloadInfo(errorText);
}

void AgentProbeStep() {
  TAgentState& state = AgentState();
  CheckTestMode(false);
  TShotStatus status = ShotTimeStatus();
  ConsolePidLine(" ShotTimeStatus=" + IntToStr(status));
  if (status == ssProbeOnce) state.probeEnabled = false;
  if (status != ssNone && (state.manualMode == 1 || AskBeforeCheck()))
    AskBeforeCheckDialog(status);
  if (status != ssNone) PerformShot();
  if (state.manualMode == 1) state.manualMode = 0;
}
