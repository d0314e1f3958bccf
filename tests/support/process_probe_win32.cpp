// Drives the process functions from outside a test binary, so that a scenario can run them
// under a chosen system version: writes what they return to a record file.
#include <windows.h>

#include <string>

#include "process/process_win32.h"
#include "support_win32.h"
#include "util/system_win32.h"

namespace {

std::string Flag(bool value) { return value ? "1" : "0"; }

std::string FindLines(const std::string& path, bool full) {
  HWND window = FindMainWindow(path, full);
  DWORD pid = 0;
  char title[256] = {};
  if (window) {
    GetWindowThreadProcessId(window, &pid);
    GetWindowTextA(window, title, sizeof title);
  }
  return "hwnd=" + support::Hex((ULONG_PTR)window) + "\r\nhwnd_pid=" + std::to_string(pid) +
         "\r\ntitle=" + support::Escape(title) + "\r\n";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  std::string out = args.Value("--out");
  std::string path = args.Value("--path");
  bool full = args.Has("--full");
  if (out.empty()) return 4;
  std::string record = "nt62=" + Flag(IsNT62OrLater()) + "\r\n";
  if (args.Has("--find")) record += FindLines(path, full);
  if (args.Has("--running")) record += "running=" + Flag(IsProcessRunning(path)) + "\r\n";
  if (args.Has("--close")) record += "closed=" + Flag(CloseProcessWindow(path, full, 0)) + "\r\n";
  if (args.Has("--kill")) record += "killed=" + Flag(KillProcess(path, full)) + "\r\n";
  record += "end=1\r\n";
  return support::WriteBytes(out, record, false) ? 0 : 1;
}
