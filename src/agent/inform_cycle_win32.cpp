// The inform cycle of the agent copy: fetch the announcement and show it.
#include "agent/inform_cycle_win32.h"

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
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

bool FetchInform(const std::string& fileName) {
  AgentState().phase = apDownload;
  HostNotify(41, 1);
  std::string error;
  bool fetched = DownloadFileAU(Info::DownloadURL_UPDATE(), fileName, dkInform, error);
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

bool RunInformCycle() {
  if (Info::DownloadURL_UPDATE().empty() || Info::NameOfInformFile().empty()) return false;
  const std::string fileName = AgentOfferedFileName(Info::NameOfInformFile());
  if (fileName.empty()) {
    LogLine("  Inform file name refused: " + Info::NameOfInformFile());
    return false;
  }
  if (!FetchInform(fileName)) return false;
  bool shown = ShowFetchedInform(AgentFolder() + fileName);
  if (shown) Original::SetVersionOriginal(Info::VersionNew());
  return shown;
}

}  // namespace

bool PerformAutoInform() {
  LogLine("PerformAutoInform() - START ");
  const bool result = RunInformCycle();
  LogLine("PerformAutoInform() - END " + BoolText(result));
  return result;
}
