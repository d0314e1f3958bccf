// Receives the program's console text in end-to-end tests: a hidden top-level window of class
// ".OxDebug." takes the registered message ".Ox_DebugMsg." (word parameter 1, the text as a
// global atom) and appends each piece at once to the raw stream file (--out) and, escaped on a
// line of its own, to the pieces file (--pieces). The same program with --send=TEXT plays the
// sending side. Usage is in tests/support/README.md.
#include <windows.h>

#include <string>

#include "support_win32.h"

namespace {

const char kViewerClass[] = ".OxDebug.";
const char kViewerMessage[] = ".Ox_DebugMsg.";

struct Viewer {
  std::string out, pieces, stopFile;
  DWORD deadline = 0;
  bool hasDeadline = false;
  UINT message = 0;
  long received = 0;
};

Viewer* g_viewer = nullptr;

void OnDebugMessage(WPARAM wp, LPARAM lp) {
  if (wp != 1) return;
  char text[256] = {};
  UINT n = GlobalGetAtomNameA((ATOM)lp, text, sizeof text);
  std::string piece(text, n);
  ++g_viewer->received;
  if (!g_viewer->out.empty()) support::AppendToFile(g_viewer->out, piece);
  if (!g_viewer->pieces.empty())
    support::AppendToFile(g_viewer->pieces, support::Escape(piece) + "\n");
}

void OnTimer(HWND hwnd) {
  bool stop = !g_viewer->stopFile.empty() && support::FileExists(g_viewer->stopFile);
  if (g_viewer->hasDeadline && (long)(g_viewer->deadline - GetTickCount()) <= 0) stop = true;
  if (stop) DestroyWindow(hwnd);
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_viewer && msg == g_viewer->message) {
    OnDebugMessage(wp, lp);
    return 0;
  }
  switch (msg) {
    case WM_TIMER:
      OnTimer(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int RunViewer(const support::Args& args) {
  Viewer viewer;
  viewer.out = args.Value("--out");
  viewer.pieces = args.Value("--pieces");
  viewer.stopFile = args.Value("--stop-file");
  viewer.hasDeadline = args.Has("--timeout-ms");
  viewer.deadline = GetTickCount() + (DWORD)args.Int("--timeout-ms", 0);
  viewer.message = RegisterWindowMessageA(kViewerMessage);
  g_viewer = &viewer;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kViewerClass;
  if (!viewer.message || !RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowExA(0, kViewerClass, "Debug viewer", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                              100, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  SetTimer(hwnd, 1, 50, nullptr);
  // Start with empty files, then say we are ready: text sent before this point is lost.
  if (!viewer.out.empty()) support::WriteBytes(viewer.out, "", false);
  if (!viewer.pieces.empty()) support::WriteBytes(viewer.pieces, "", false);
  if (args.Has("--ready-file")) support::WriteBytes(args.Value("--ready-file"), "ready\n", false);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  g_viewer = nullptr;
  return 0;
}

// Hands text over exactly as the program's console driver does: add a global atom, send the
// registered message with word parameter 1 synchronously, delete the atom.
int Send(const support::Args& args) {
  HWND viewer = FindWindowA(kViewerClass, nullptr);
  if (!viewer) return 1;
  UINT message = RegisterWindowMessageA(kViewerMessage);
  for (const auto& token : args.Tokens()) {
    std::string text;
    if (token.rfind("--send=", 0) == 0) text = token.substr(7);
    else if (token.rfind("--send-escaped=", 0) == 0) text = support::Unescape(token.substr(15));
    else continue;
    ATOM atom = GlobalAddAtomA(text.c_str());
    if (!atom) return 2;
    SendMessageA(viewer, message, 1, atom);
    GlobalDeleteAtom(atom);
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  if (args.Has("--send") || args.Has("--send-escaped")) return Send(args);
  return RunViewer(args);
}
