// The inform cycle of the agent copy: fetch the announcement and show it.
#include "agent/inform_cycle_win32.h"

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
#include "agent/download_folder_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/inform_text.h"
#include "inet/download_rules.h"
#include "ui/inform.h"
#include "ui/inform_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/text.h"

namespace {

// The link comes from a downloaded file and is opened by an elevated program: only a web page
// is handed to the shell; anything else counts as no link at all.
std::string InformLink() {
  std::string link = Trim(Info::DownloadURL_INFORM());
  if (link.empty() || IsWebLink(link)) return link;
  LogLine("  Inform link ignored, not a web page: " + LinkForLog(link));
  return "";
}

TFetchResult FetchInform(const std::string& fileName, const std::string& informPath) {
  AgentState().phase = apDownload;
  HostNotify(41, 1);
  std::string error;
  TFetchResult fetched =
      DownloadFileAU(Info::DownloadURL_UPDATE(), fileName, dkInform, informPath, error);
  HostNotify(41, 2);
  return fetched;
}

bool ShowFetchedInform(const std::string& path) {
  TInformText inform = SplitInformText(ReadFilePart(path, MemoryDownloadLimit, false, 0));
  return ShowInform(AgentWindow().window, Original::AutoUpdateText("s34"),
                    Original::AutoUpdateText("s35"), inform.body, InformLink(),
                    Info::AutoInformW(), Info::AutoInformH(), false, Original::FontName(),
                    Original::FontSize(), uint8_t(Original::CharSet()));
}

TCycleEnd RunInformCycle(bool& shown) {
  if (Info::DownloadURL_UPDATE().empty() || Info::NameOfInformFile().empty())
    return TCycleEnd::Ended;
  const std::string fileName = AgentOfferedFileName(Info::NameOfInformFile());
  if (fileName.empty()) {
    LogLine("  Inform file name refused: " + Info::NameOfInformFile());
    return TCycleEnd::Ended;
  }
  // Taken now: the file may be fetched anew while the window is open.
  const int32_t versionNew = Info::VersionNew();
  TDownloadFolder folder;
  std::string error;
  if (!folder.Create(error)) {
    LogLine("ERROR: " + error);
    return TCycleEnd::Retry;
  }
  const std::string informPath = folder.FileFor(dkInform);
  switch (FetchInform(fileName, informPath)) {
    case TFetchResult::Failed: return TCycleEnd::Retry;
    case TFetchResult::Rejected: return TCycleEnd::Ended;
    case TFetchResult::Fetched: break;
  }
  shown = ShowFetchedInform(informPath);
  // Only what was announced is recorded; the installed version stays what the last update
  // made it. A window that a quit request ended was not read: it is shown again next time.
  if (!shown) return TCycleEnd::Retry;
  if (versionNew > Original::VersionAnnounced()) Original::SetVersionAnnounced(versionNew);
  return TCycleEnd::Ended;
}

}  // namespace

bool PerformAutoInform(TCycleEnd& end) {
  LogLine("PerformAutoInform() - START ");
  bool shown = false;
  end = RunInformCycle(shown);
  LogLine("PerformAutoInform() - END " + BoolText(shown));
  return shown;
}

bool PerformAutoInform() {
  TCycleEnd end = TCycleEnd::Ended;
  return PerformAutoInform(end);
}
