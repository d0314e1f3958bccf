/*
 * Captures debug console output for tests. Each text arrives at the window as a global atom, and
 * the procedure copies the atom's name into the current viewer's pieces.
 */
#include "util_viewer.h"

#include "util/debug_log_win32.h"

namespace {
// Only one viewer can be live at a time; this pointer is how the window procedure finds it.
TestViewer* current = nullptr;
}

TestViewer::TestViewer() {
  static ATOM cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ".OxDebug.";
    return RegisterClassA(&wc);
  }();
  (void)cls;
  ConsoleFlush();  // nothing left over from earlier tests
  message_ = RegisterWindowMessageA(".Ox_DebugMsg.");
  current = this;
  hwnd_ = CreateWindowA(".OxDebug.", "viewer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandleA(nullptr), nullptr);
}

TestViewer::~TestViewer() {
  DestroyWindow(hwnd_);
  current = nullptr;
}

std::string TestViewer::Text() const {
  std::string all;
  for (const std::string& piece : pieces_) all += piece;
  return all;
}

LRESULT CALLBACK TestViewer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only wparam 1 carries text, and at most 255 characters of the atom name are read.
  if (current != nullptr && msg == current->message_ && wp == 1) {
    char text[256] = {};
    UINT n = GlobalGetAtomNameA(static_cast<ATOM>(lp), text, sizeof text);
    current->pieces_.emplace_back(text, n);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}
