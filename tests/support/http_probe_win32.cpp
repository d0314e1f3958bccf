// Test driver for the HTTP client: runs one operation against a URL and writes what happened to
// a result file, one "key=value" line each (a memory download's bytes go to RESULT + ".data").
// Its console lines reach a running debug viewer.
//   http_probe RESULT download URL DEST|- [--bar] [--abort-after-ms N]
//   http_probe RESULT size URL
// --bar records every progress event as "cb=event,min,max,pos,step,text"; --timed-bar uses a
// progress bar that neither records nor pumps and writes "read_ms=", the time from the range
// event to the last step, which is the read loop alone; --again frees WinINet after the
// download and runs it once more ("again_error=", "again_data_size="); --abort-after-ms
// sets a thread timer whose handler sets the abort flag, which only fires while the download
// dispatches messages.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inet/http_client_win32.h"
#include "inet/prog_bar_win32.h"
#include "util/token_rights_win32.h"
#include "util/debug_log_win32.h"

namespace {

std::vector<std::string> lines;

void CALLBACK AbortTimer(HWND, UINT, UINT_PTR id, DWORD) {
  SetDownloadAborted(true);
  KillTimer(nullptr, id);
  lines.push_back("abort_timer=fired");
}

void RecordEvent(int event, int minimum, int maximum, int position, int step,
                 const std::string& text) {
  char head[96];
  snprintf(head, sizeof(head), "cb=%d,%d,%d,%d,%d,", event, minimum, maximum, position, step);
  lines.push_back(head + text);
}

ULONGLONG firstEvent = 0, lastEvent = 0;

void TimeEvent(int event, int, int, int, int, const std::string&) {
  lastEvent = GetTickCount64();
  if (event == 0) firstEvent = lastEvent;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

void RunDownload(const std::string& result, const std::vector<std::string>& args) {
  std::string url = args.at(0);
  std::string dest = args.at(1) == "-" ? "" : args.at(1);
  TProgBar* bar = nullptr;
  TProgBar timedBar(TimeEvent, [] {});
  bool again = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--again") again = true;
    if (args[i] == "--bar") bar = &SharedProgBar(RecordEvent);
    if (args[i] == "--timed-bar") bar = &timedBar;
    if (args[i] == "--abort-after-ms" && i + 1 < args.size())
      SetTimer(nullptr, 0, static_cast<UINT>(atoi(args[++i].c_str())), AbortTimer);
  }
  SetDownloadAborted(false);
  std::string data, error;
  ULONGLONG start = GetTickCount64();
  HTTP_DownloadFile_Incremental(nullptr, url, dest, data, bar, error);
  lines.push_back("elapsed_ms=" + std::to_string(GetTickCount64() - start));
  if (bar == &timedBar) lines.push_back("read_ms=" + std::to_string(lastEvent - firstEvent));
  lines.push_back("error=" + error);
  lines.push_back("aborted=" + std::to_string(DownloadAborted() ? 1 : 0));
  lines.push_back("data_size=" + std::to_string(data.size()));
  lines.push_back("explain=" + ExplainDownloadError(dest, data, url, "Bad Secret Token!", true));
  WriteFileBytes(result + ".data", data);
  if (again) {
    FreeWinINet();
    HTTP_DownloadFile_Incremental(nullptr, url, dest, data, bar, error);
    lines.push_back("again_error=" + error);
    lines.push_back("again_data_size=" + std::to_string(data.size()));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 4) return 2;
  BindConsole();
  // Wine reports every process as elevated, and reads every file back as owned by the user:
  // the client's continuing of a download it left is shown under the unelevated rules, the
  // ones a program gets that runs with the user's normal rights.
  static const TTokenRights unelevated{false, false, true};
  SetTokenRightsForTest(&unelevated);
  std::string result = __argv[1];
  std::string command = __argv[2];
  std::vector<std::string> args(__argv + 3, __argv + __argc);
  if (command == "download") {
    RunDownload(result, args);
  } else if (command == "size") {
    lines.push_back("size=" + std::to_string(HTTP_GetFileSize(args.at(0))));
  } else {
    return 2;
  }
  FreeWinINet();
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return WriteFileBytes(result, text) ? 0 : 1;
}
