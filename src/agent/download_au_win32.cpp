// DownloadFileAU: the information, update and inform files.
#include "agent/download_au_win32.h"

#include <windows.h>
#include <commctrl.h>

#include "agent/agent_progress_win32.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/eligibility_win32.h"
#include "agent/inform_text.h"
#include "agent/offer_rules.h"
#include "agent/offered_name.h"
#include "agent/partial_folder_win32.h"
#include "agent/source_location.h"
#include "inet/download_rules.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "ui/inform.h"
#include "ui/msg_box_win32.h"
#include "ui/status_text_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// The information and inform files are read whole; nothing that size is either of them.
constexpr uint64_t ReadLimit = MemoryDownloadLimit;

struct TDownload {
  TDownloadKind kind = dkInfo;
  std::string location;
  std::string fileName;
  std::string source;
  std::string destPath;   // the update or inform file in the cycle's download folder
  std::string localPath;  // the same, once it is to be written
  std::string content;    // the information file
  std::string error;
  bool attempted = false;  // a file was found or a transfer was made
  bool visible = false;
  bool rejected = false;   // what arrived is not ours, or was not to be fetched at all
  TPartialOffer offer;     // what a transfer that ends short is kept for
};

uint8_t Charset() { return uint8_t(Original::CharSet()); }

void ShowStatus(TDownloadKind kind) {
  static const char* const keys[] = {"s31", "s32", "s33", "s32"};  // a delta is the update
  HWND line = AgentWindow().statusLine;
  if (!line) return;
  SetStatusText(line, Original::AutoUpdateText(keys[kind - 1]), Original::FontName(),
                Original::CharSet(), Original::FontSize());
}

// A local copy takes no time to show; a short run of the bar tells the user it happened.
void AnimateBar() {
  HWND bar = AgentWindow().progressBar;
  if (!bar) return;
  SendMessageA(bar, PBM_SETRANGE32, 0, 10);
  for (int i = 1; i <= 10; ++i) {
    SendMessageA(bar, PBM_SETPOS, i, 0);
    WaitYield(0, 300);
  }
  SendMessageA(bar, PBM_SETPOS, 0, 0);
}

// The destination lies in a folder made new for this cycle: anything already there was put
// there by someone else, and is neither used nor deleted.
bool ClearDestination(TDownload& d) {
  d.localPath = d.destPath;
  if (!FileExists(d.localPath) && !DirectoryExists(d.localPath)) return true;
  d.error = "Unable to write file: " + d.localPath + " (it exists already)";
  d.localPath.clear();
  return false;
}

void ReadInfoFile(TDownload& d) {
  if (FileSize64(d.source) > ReadLimit)
    d.error = d.fileName + " --- Error downloading file (larger than " +
              std::to_string(ReadLimit) + " bytes)";
  else
    d.content = ReadFilePart(d.source, ReadLimit, false, 0);
}

// An update may be large: copied file to file, never held in memory, and always copied (the
// source is never the copy itself: the destination's folder is new). A copy from a CD or a
// read-only share keeps the read-only mark, which would make every later delete of it fail.
void CopyLocalFile(TDownload& d) {
  if (!ClearDestination(d) || FileSize64(d.source) == 0) return;
  if (!CopyFileA(d.source.c_str(), d.localPath.c_str(), TRUE)) {
    d.error = FailureText("Unable to write file: ", d.localPath);
    return;
  }
  DWORD attributes = GetFileAttributesA(d.localPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(d.localPath.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (d.visible) AnimateBar();
}

void FetchLocal(TDownload& d) {
  d.attempted = true;
  if (d.kind == dkInfo)
    ReadInfoFile(d);
  else
    CopyLocalFile(d);
}

// A transfer blocks the message loop while it connects, so before it the status window gets
// half a second to paint the status text, and after it to show where the bar ended. That
// only matters on screen: the window is visible, or a manual check's transfer shows it.
// A hidden probe only dispatches what is waiting, so that it is not held up a second for
// nothing to see.
void SettleStatusWindow() {
  constexpr int64_t SettleMs = 500;
  HWND window = AgentWindow().window;
  bool onScreen = window && (IsWindowVisible(window) || AgentState().manualMode == 1);
  WaitYield(0, onScreen ? SettleMs : 0);
}

void FetchHttp(TDownload& d) {
  d.attempted = true;
  SettleStatusWindow();
  d.source = d.location + "/" + d.fileName;
  if (d.kind == dkInfo || ClearDestination(d)) {
    HWND window = AgentState().manualMode == 1 ? AgentWindow().window : nullptr;
    // Into the partial folder when the offer can be continued; from there, once complete, into
    // the cycle's folder, where every check reads it.
    const std::string partial = d.kind == dkInfo ? "" : PartialTarget(d.offer);
    HTTP_DownloadFile_Incremental(window, d.source, partial.empty() ? d.localPath : partial,
                                  d.content, &AgentProgBar(), d.error);
    if (!partial.empty() && d.error.empty()) TakeComplete(d.kind, partial, d.localPath, d.error);
    ClearAgentProgressLine();
  }
  SettleStatusWindow();
}

void Fetch(TDownload& d) {
  d.visible = (d.kind == dkUpdate || d.kind == dkDelta) && Info::RequestConfirmationBeforeDownload() &&
              AgentState().manualMode != 1;
  // A close left over from an earlier transfer must not make this one's failure an abort.
  SetDownloadAborted(false);
  HWND window = AgentWindow().window;
  if (d.visible && window) ShowWindow(window, SW_SHOW);
  ShowStatus(d.kind);
  // A web location is never looked up as a path.
  if (!IsWebLocation(d.location) && FileExists(d.source))
    FetchLocal(d);
  else if (!AgentState().testMode && IsInternetConnected())
    FetchHttp(d);
  if (d.visible && window) ShowWindow(window, SW_HIDE);
  LogLine("Download END:   " + d.source);
}

bool FinishInfo(TDownload& d) {
  if (d.error.empty() && !d.content.empty())
    d.error = ExplainDownloadError("", d.content, d.source, "", false);
  bool ok = d.error.empty() && !d.content.empty();
  // Whatever came (nothing, when the download failed) is what the chain reads next, in a file
  // of its own: a link planted at the name is replaced, never written through. What cannot be
  // written was not obtained, and the chain reads no further.
  const std::string path = AgentFolder() + d.fileName;
  if (!ReplaceByNewFile(path, d.content) && ok) {
    ok = false;
    d.error = "Unable to write file: " + path;
  }
  if (!d.error.empty() && d.error[0] == '3') d.error.clear();
  return ok;
}

void ReportBadToken(TDownload& d) {
  d.rejected = true;
  d.error = ExplainDownloadError(d.localPath, "", d.source, "Bad Secret Token!", false);
  DeleteFileA(d.localPath.c_str());
  LogLine("ERROR: " + d.error);
  ErrorBox(0, d.error, Original::Error(), Original::BtnText(), Charset());
}

void NoticeFailure(const TDownload& d) {
  std::string notice;
  if (DownloadAborted())
    notice = Original::AutoUpdateText("s3");
  else if (d.source[1] == ':' || StartsWith(d.source, "\\\\"))
    notice = d.source + "<P><P>" + Original::AutoUpdateText("s4");
  else
    notice = d.source + "<P><P>" + Original::AutoUpdateText("s5");
  LogLine("ATTENTION: " + notice);
  AttentionBox(0, notice, Original::Attention(), Original::BtnText(), Charset(), 0);
}

bool FinishFile(TDownload& d) {
  if (!d.attempted) return false;  // nothing to fetch from: not an error worth telling
  bool ok = false;
  if (d.error.empty() && (d.localPath.empty() || !FileExists(d.localPath)))
    d.error = d.fileName + " --- Error downloading file";
  if (d.error.empty() && d.kind == dkDelta) {
    ok = true;  // its update's token is checked once it is rebuilt
  } else if (d.error.empty()) {
    ok = TokenMatches(d.localPath, d.kind);
    if (!ok) ReportBadToken(d);
  }
  // A delta that did not come is followed by the full download, which tells its own failure.
  if (!d.error.empty() && d.source.size() > 2 && Info::RequestConfirmationBeforeDownload() &&
      d.kind != dkDelta)
    NoticeFailure(d);
  return ok;
}

std::string PlainName(const std::string& fileName, TDownloadKind kind) {
  // The information file's name is our own; the others come from that file.
  return kind == dkInfo ? OfferedFileName(fileName, {}) : AgentOfferedFileName(fileName);
}

bool Refuse(TDownload& d, const std::string& error) {
  d.rejected = true;
  d.error = error;
  LogLine("ERROR: " + error);
  return false;
}

// What may be fetched at all: a known kind, a plain name, a destination for a file, and (outside
// test mode) a location the information file may name.
bool Admissible(TDownload& d, const std::string& fileName, const std::string& location) {
  if (d.kind != dkInfo && d.kind != dkUpdate && d.kind != dkInform && d.kind != dkDelta)
    return Refuse(d, "Unknown download kind " + std::to_string(int(d.kind)));
  if (d.fileName.empty()) return Refuse(d, "\"" + fileName + "\" --- Invalid file name");
  if (d.kind == dkInfo) return true;
  if (d.destPath.empty()) return Refuse(d, d.fileName + " --- No download folder");
  if (!AgentState().testMode && !OfferedLocationAllowed(location, ProgramPackage().UpdateUrl()))
    return Refuse(d, "The information file names a location that is not a web address: " +
                         LinkForLog(location));
  return true;
}

bool Run(TDownload& d, const std::string& location, const std::string& fileName) {
  d.fileName = PlainName(fileName, d.kind);
  const TSourceLocation source =
      ChooseSourceLocation(location, d.kind == dkInfo ? "UpdateUrl" : "DownloadURL_UPDATE",
                           AgentState().testMode, AgentState().testModeUrl);
  if (!source.missing.empty()) {
    d.error = source.missing;
    LogLine("ERROR: " + d.error);
    ConsoleLine(" DownloadFileAU: " + d.error);
    return false;
  }
  d.location = source.location;
  d.source = d.location + "\\" + d.fileName;
  ConsoleLine(" DownloadFileAU: " + d.source);
  LogLine("TestMode=" + BoolText(AgentState().testMode));
  LogLine("Download START: " + d.source);
  if (!Admissible(d, fileName, location)) return false;
  Fetch(d);
  return d.kind == dkInfo ? FinishInfo(d) : FinishFile(d);
}

}  // namespace

bool DownloadFileAU(const std::string& location, const std::string& fileName,
                    TDownloadKind kind, std::string& errorText) {
  TDownload d;
  d.kind = kind;
  bool ok = Run(d, location, fileName);
  errorText = d.error;
  return ok;
}

TFetchResult DownloadFileAU(const std::string& location, const std::string& fileName,
                            TDownloadKind kind, const std::string& destPath,
                            std::string& errorText, TPartialOffer offer) {
  TDownload d;
  d.kind = kind;
  d.destPath = destPath;
  d.offer = std::move(offer);
  d.offer.kind = kind;
  d.offer.name = PlainName(fileName, kind);
  bool ok = Run(d, location, fileName);
  errorText = d.error;
  if (ok) return TFetchResult::Fetched;
  return d.rejected ? TFetchResult::Rejected : TFetchResult::Failed;
}

bool TokenMatches(const std::string& localPath, TDownloadKind kind) {
  std::string ours = ProgramPackage().PackageToken(true);
  if (kind == dkUpdate) return TokensMatch(TGFileInfo(localPath).PackageToken(true), ours);
  if (kind != dkInform || FileSize64(localPath) > ReadLimit) return false;
  return TokensMatch(SplitInformText(ReadFilePart(localPath, ReadLimit, false, 0)).token, ours);
}
