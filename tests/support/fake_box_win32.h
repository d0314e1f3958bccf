#pragma once
// A stand-in question box for proving the dialog robot before the program's own box exists:
// a top-level window of a chosen class with a rich-edit (or plain edit) child and the buttons
// "&Yes" (answers 6) and "&No" (answers 7). Its own message loop filters keys the way a
// modal box does: Enter presses the focused button, Escape closes (answer 0), a typed
// character or a letter key presses the button with that accelerator, Tab and the arrows
// move the focus.
#include <windows.h>

#include <string>

#include "support_win32.h"

namespace fake_box {

struct Box {
  HWND window = nullptr;
  HWND buttons[2] = {};
  int result = 0;
  bool done = false;
};

inline Box* g_box = nullptr;  // one box at a time, like the real one
const int kResults[2] = {6, 7};
const char* const kCaptions[2] = {"&Yes", "&No"};

inline void Answer(int result) {
  g_box->result = result;
  PostMessageA(g_box->window, WM_CLOSE, 0, 0);
}

inline int FocusedIndex() {
  HWND focus = GetFocus();
  for (int i = 0; i < 2; ++i)
    if (g_box->buttons[i] == focus) return i;
  return -1;
}

inline char Accelerator(const char* caption) {
  const char* amp = strchr(caption, '&');
  return support::Upper(amp ? amp[1] : caption[0]);
}

// Returns true when the message was a key the box consumed.
inline bool FilterKey(const MSG& msg) {
  if (msg.message == WM_CHAR) {
    char typed = support::Upper((char)msg.wParam);
    for (int i = 0; i < 2; ++i)
      if (Accelerator(kCaptions[i]) == typed) return Answer(kResults[i]), true;
    return false;
  }
  if (msg.message != WM_KEYDOWN) return false;
  int focused = FocusedIndex();
  switch (msg.wParam) {
    case VK_RETURN:
      if (focused < 0) return false;
      return Answer(kResults[focused]), true;
    case VK_ESCAPE:
      PostMessageA(g_box->window, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB: case VK_RIGHT: case VK_DOWN: case VK_LEFT: case VK_UP: {
      bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
      int next = (focused + (back ? -1 : 1) + 2) % 2;
      SetFocus(g_box->buttons[next]);
      return true;
    }
    default:
      for (int i = 1; i >= 0; --i)
        if ((WPARAM)Accelerator(kCaptions[i]) == msg.wParam) return Answer(kResults[i]), true;
      return false;
  }
}

inline LRESULT OnCommand(HWND control) {
  for (int i = 0; i < 2; ++i)
    if (control == g_box->buttons[i]) Answer(kResults[i]);
  return 0;
}

inline LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) return OnCommand((HWND)lp);
      break;
    case WM_DESTROY:
      g_box->done = true;
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

inline const char* EditClass() {
  if (LoadLibraryA("RICHED32.DLL")) return "RICHEDIT";
  if (LoadLibraryA("RICHED20.DLL")) return "RichEdit20A";
  return "EDIT";
}

inline void CreateChildren(Box& box, const std::string& text, int focusIndex) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  HWND edit = CreateWindowExA(0, EditClass(), text.c_str(),
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 86, 30, 250,
                              60, box.window, (HMENU)100, inst, nullptr);
  SendMessageA(edit, WM_SETFONT, (WPARAM)font, 0);
  for (int i = 0; i < 2; ++i) {
    box.buttons[i] = CreateWindowExA(0, "BUTTON", kCaptions[i],
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                                         (i == focusIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                     200 + 70 * i, 110, 70, 23, box.window,
                                     (HMENU)(INT_PTR)kResults[i], inst, nullptr);
    SendMessageA(box.buttons[i], WM_SETFONT, (WPARAM)font, 0);
  }
  SetFocus(box.buttons[focusIndex]);
}

// Shows the box and runs its loop until it is closed; returns the answer (0 when closed
// without a button).
inline int Show(const std::string& className, const std::string& title,
                const std::string& text, int focusIndex) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = className.c_str();
  if (!RegisterClassA(&wc)) return -1;
  Box box;
  g_box = &box;
  box.window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, className.c_str(),
                               title.c_str(), WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 200, 200,
                               360, 180, nullptr, nullptr, wc.hInstance, nullptr);
  if (!box.window) return -1;
  CreateChildren(box, text, focusIndex == 1 ? 1 : 0);
  MSG msg;
  while (!box.done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (FilterKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  g_box = nullptr;
  return box.result;
}

}  // namespace fake_box
