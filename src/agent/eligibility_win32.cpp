// The eligibility chain on the agent's files.
#include "agent/eligibility_win32.h"

#include "agent/agent_names.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/eligibility.h"
#include "agent/offered_name.h"
#include "agent/source_location.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// The size of the file offered at the location, -1 when it cannot be learnt; `tried` is the
// last path or URL asked.
int64_t OfferedFileSize(const std::string& location, const std::string& name,
                        std::string& tried) {
  // The local form is tried first, joined with a backslash; a file found there gives its size and
  // the server is never asked.
  tried = location + "\\" + name;
  if (FileExists(tried)) return int64_t(FileSize64(tried));
  // In test mode or without a connection, only the local file counts, so the result is -1.
  if (AgentState().testMode || !IsInternetConnected()) return -1;
  // The URL form is joined with a slash; `tried` is left holding it so that the caller's log names
  // what was asked last.
  tried = location + "/" + name;
  return HTTP_GetFileSize(tried);
}

}  // namespace

bool GetOkToPerformAU(bool infoOk, int& stage, std::string& reason) {
  // The facts come from both settings files, the caller's `infoOk`, the current time and whether
  // manual mode is exactly 1.
  TOfferFacts facts = OfferFactsOf(OriginalSettings(), InfoSettings(), infoOk, NowSeconds(),
                                   AgentState().manualMode == 1);
  // The size check is handed over as a callable rather than as a result, so OfferStage decides
  // whether it runs.
  stage = OfferStage(facts, [] {
    return CheckUpdateSize(Info::DownloadURL_UPDATE(), Info::NameOfUpdateFile(),
                           Info::NameOfInformFile());
  });
  reason = ReasonText(stage);
  ConsoleLine(" GetOkToPerformAU=" + std::to_string(stage));
  LogLine("GetOkToPerformAU = " + std::to_string(stage) + " - " + reason);
  // Only StageOk counts as eligible; any other stage still fills `stage` and `reason` for the
  // caller.
  return stage == StageOk;
}

bool IsReAskDue() {
  return ReAskDueAt(NowSeconds(), Original::ReAskSecondsLast(), Original::ReAskSecondsInterval());
}

bool IsValidForVersion() {
  return IsValidForVersionText(Info::ValidVersions(), Original::VersionOriginal());
}

bool CheckUpdateSize(const std::string& location, const std::string& updateFileName,
                     const std::string& informFileName) {
  TSizeTest test =
      SizeTestOf(InfoSettings(), updateFileName, informFileName, AgentReservedNames());
  const TSourceLocation source = ChooseSourceLocation(location, "DownloadURL_UPDATE",
                                                      AgentState().testMode,
                                                      AgentState().testModeUrl);
  // A non-empty `missing` means no usable location was chosen, so the check fails before any size
  // is asked.
  if (!source.missing.empty()) {
    LogLine("  " + source.missing);
    return false;
  }
  const std::string& where = source.location;
  // Set beforehand so the log shows the intended path even when an empty name skips the lookup.
  std::string tried = where + "\\" + test.name;
  // A name the download would refuse is not worth asking about.
  int64_t actual = test.name.empty() ? -1 : OfferedFileSize(where, test.name, tried);
  // An unknown size reaches SizeTestPasses as -1.
  bool ok = SizeTestPasses(test, actual);
  if (!ok) {
    LogLine("  InfoSize=" + std::to_string(test.expected));
    LogLine("  HttpSize=" + std::to_string(actual));
    LogLine("  URL=" + tried);
  }
  return ok;
}

std::vector<std::string> AgentReservedNames() {
  // The running program's file name and the log's file name are added to the family names.
  std::vector<std::string> names =
      AgentFamilyNames(ProgramPackage().AgentFileName(), InfoFilePath());
  names.push_back(ExtractFileName(ExeFile()));
  names.push_back(ExtractFileName(AgentLogFileName()));
  return names;
}

std::string AgentOfferedFileName(const std::string& name) {
  return OfferedFileName(name, AgentReservedNames());
}
