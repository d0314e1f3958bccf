// The installed product, as the update agent sees it: a main window of a given title and
// class, optionally owned windows, recording the close and quit requests it receives.
// --load=NAME (repeatable) loads a system library first and keeps it: the agent benchmark
// compares the agent copy with an idle program that maps the same libraries.
#include <windows.h>

#include <string>
#include <vector>

#include "support_win32.h"

namespace {

std::string recordFile;
bool refuseClose = false;

void Record(const std::string& line) {
  if (!recordFile.empty()) support::AppendToFile(recordFile, line + "\r\n");
}

std::string Params(WPARAM wp, LPARAM lp) {
  return std::to_string((unsigned long long)wp) + "," + std::to_string((long long)lp);
}

LRESULT CALLBACK ProductProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      Record("close=" + Params(wp, lp));
      // Ends the loop and leaves the windows to the process exit: destroying a visible
      // window first costs some 2 s under Wine.
      if (!refuseClose) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND MakeWindow(const std::string& cls, const std::string& title, HWND owner, bool visible) {
  HWND hwnd = CreateWindowExA(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 240,
                              120, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hwnd && visible) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  return hwnd;
}

bool MakeWindows(const support::Args& args) {
  std::string cls = args.Value("--class", "OndrixProduct");
  std::string title = args.Value("--title", "Product");
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProductProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassA(&wc)) return false;
  bool ownerHidden = args.Has("--owner-hidden");
  HWND mainWindow = MakeWindow(cls, title, nullptr, !ownerHidden);
  if (!mainWindow) return false;
  Record("hwnd=" + support::Hex((ULONG_PTR)mainWindow));
  long long owned = args.Int("--owned", 0);
  for (long long i = 1; i <= owned && i <= 64; ++i) {
    HWND child = MakeWindow(cls, title + " owned " + std::to_string(i), mainWindow, true);
    if (!child) return false;
    Record("owned=" + support::Hex((ULONG_PTR)child));
  }
  return true;
}

// Runs until a quit request or the end of its life.
void Run(DWORD lifeMs) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= lifeMs) {
      Record("expired=1");
      return;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, lifeMs - elapsed, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Record("quit=" + Params(msg.wParam, msg.lParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  recordFile = args.Value("--record");
  refuseClose = args.Has("--refuse-close");
  if (!recordFile.empty() && !args.Has("--append-record")) {
    support::WriteBytes(recordFile, "", false);
  }
  Record("pid=" + std::to_string(GetCurrentProcessId()));
  Record("exe=" + support::Escape(support::ModulePath()));
  for (const std::string& name : args.Values("--load"))
    if (!LoadLibraryA(name.c_str())) Record("error=load " + name);
  if (!args.Has("--no-window") && !MakeWindows(args)) {
    Record("error=windows");
    return 2;
  }
  Record("ready=1");
  Run((DWORD)args.Int("--life-ms", 60000));
  Record("end=1");
  return (int)args.Int("--exit", 0);
}
