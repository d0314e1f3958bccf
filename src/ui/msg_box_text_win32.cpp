// The box's text control: markup into the control, measuring, and sizing to the text.
#include <richedit.h>

#include "ui/msg_box_window_win32.h"

void MsgBoxWindow::CreateTextControl() {
  DWORD style = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE | ES_WANTRETURN;
  if (flags_ & MbRightAligned) style |= ES_RIGHT;
  DWORD exStyle = (flags_ & MbRtlReading) ? WS_EX_RTLREADING : 0;
  if (richEdit_) {
    text_ = CreateWindowExA(exStyle, "RICHEDIT", "", style, 86, 30, 100, 13, box_, nullptr,
                            instance_, nullptr);
    richEdit_ = text_ != nullptr;
  }
  // Without the rich-edit control the box still shows its text, in a plain read-only edit
  // control without the bold runs.
  if (!text_) {
    text_ = CreateWindowExA(exStyle, "EDIT", "", style, 86, 30, 100, 13, box_, nullptr,
                            instance_, nullptr);
  }
  if (!text_) return;
  if (richEdit_) {
    SendMessageA(text_, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
    SendMessageA(text_, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
  }
  SendMessageA(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void MsgBoxWindow::SetText(const std::string& markup) {
  if (!text_) return;
  MarkupText m = ParseMarkup(markup);
  SetWindowTextA(text_, m.Text.c_str());
  if (richEdit_) {
    for (const BoldRun& run : m.Runs) {
      CHARRANGE range{run.Start, run.End};
      SendMessageA(text_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
      CHARFORMATA format{};
      format.cbSize = sizeof format;
      format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
      format.dwEffects = CFE_BOLD;
      SendMessageA(text_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    CHARRANGE none{0, 0};
    SendMessageA(text_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  }
  Size2 size = MeasureText(m.Text);
  ResizeText(size.Width, size.Height);
  if (richEdit_ && !m.Runs.empty()) WidenForBold(size);
}

Size2 MsgBoxWindow::MeasureText(const std::string& plain) const {
  HDC dc = GetDC(nullptr);
  if (!dc) return {MaxTextWidth + 10, 13};
  HGDIOBJ old = SelectObject(dc, font_.get());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int lineHeight =
      LineHeight(tm.tmHeight, tm.tmExternalLeading, CurrentMsgBoxFont().Face);
  // Tabs are measured at the control's default stops (half an inch): measured as a glyph
  // they are far narrower than shown, and a tabbed line would wrap. The tabbed extent comes
  // back in 16 bits, so very long lines keep the plain measure.
  int tabStop = MulDiv(GetDeviceCaps(dc, LOGPIXELSX), 1, 2);
  std::vector<int> extents;
  for (const std::string& line : MeasuredLines(plain)) {
    const int length = static_cast<int>(line.size());
    SIZE s{};
    if (length < 1000 && line.find('\t') != std::string::npos)
      s.cx = LOWORD(GetTabbedTextExtentA(dc, line.c_str(), length, 1, &tabStop));
    else
      GetTextExtentPoint32A(dc, line.c_str(), length, &s);
    extents.push_back(s.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return TextControlSize(extents, lineHeight);
}

void MsgBoxWindow::WidenForBold(Size2 measured) {
  // The measuring font is not bold, so bold runs may wrap: widen until the control asks for no
  // more height than the text was measured at.
  int width = SearchBoldWidth(measured.Width - 10, measured.Height, [&](int tryWidth) {
    ResizeText(tryWidth, measured.Height);
    SendMessageA(text_, EM_REQUESTRESIZE, 0, 0);
    return requested_;
  });
  ResizeText(width, measured.Height);
}

void MsgBoxWindow::ResizeText(int width, int height) {
  SetWindowPos(text_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}
