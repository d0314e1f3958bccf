// Progress line under the main bar.
#include "inet/progress_line_win32.h"

#include "inet/progress_line.h"

namespace {

// One progress line is on screen per process, so its pace is kept here.
TLineRefresh& Refresh() {
  static TLineRefresh refresh;
  return refresh;
}

// The status line reads right to left when its language does; the progress line's digits
// and units then stand right-aligned, parts in reverse order (see ProgressLineText), but each
// part keeps left-to-right reading: a right-to-left paragraph would move the leading figures
// to the far end.
bool TakeStatusLook(HWND line, HWND statusLine) {
  bool rtl = statusLine && (GetWindowLongA(statusLine, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  LONG style = WS_CHILD | WS_VISIBLE | SS_NOPREFIX | (rtl ? SS_RIGHT : SS_LEFT);
  if (GetWindowLongA(line, GWL_STYLE) != style) SetWindowLongA(line, GWL_STYLE, style);
  // The status line owns its font; the progress line only borrows it.
  LRESULT font = statusLine ? SendMessageA(statusLine, WM_GETFONT, 0, 0) : 0;
  if (font && SendMessageA(line, WM_GETFONT, 0, 0) != font)
    SendMessageA(line, WM_SETFONT, WPARAM(font), FALSE);
  return rtl;
}

}  // namespace

void ShowProgressLine(HWND line, HWND statusLine, const std::string& progressText) {
  if (!line || progressText.empty() || !Refresh().Due(GetTickCount())) return;
  bool rtl = TakeStatusLook(line, statusLine);
  SetWindowTextA(line, ProgressLineText(progressText, rtl).c_str());
}

void ClearProgressLine(HWND line) {
  Refresh().Reset();
  if (line && GetWindowTextLengthA(line) > 0) SetWindowTextA(line, "");
}
