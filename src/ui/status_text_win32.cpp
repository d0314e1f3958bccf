// Status line text in the caller's font and reading direction.
#include "ui/status_text_win32.h"

#include "util/system_win32.h"
#include "util/unique_any_win32.h"

void SetStatusText(HWND statusLine, const std::string& text, const std::string& face,
                   int charset, int size) {
  // One status line exists per process; its font is released only once the line no longer
  // uses it, so the previous one is kept until the new one is set.
  static UniqueHfont current;
  bool rtl = charset == 177 || charset == 178;
  SetWindowLongA(statusLine, GWL_EXSTYLE, rtl ? WS_EX_RTLREADING : 0);
  SetWindowLongA(statusLine, GWL_STYLE, WS_CHILD | WS_VISIBLE | (rtl ? SS_RIGHT : 0));
  int height = -MulDiv(size, ScreenPixelsPerInchY(), 72);
  UniqueHfont font(CreateFontA(height, 0, 0, 0, 0, 0, 0, 0, static_cast<DWORD>(charset), 0, 0,
                               0, 0, face.c_str()));
  SendMessageA(statusLine, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  current = std::move(font);
  SetWindowTextA(statusLine, text.c_str());
}
