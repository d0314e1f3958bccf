// The "OxMsgBox" window: creation, layout, painting, buttons and its own modal loop.
#include "ui/msg_box_window_win32.h"

#include <richedit.h>

#include <utility>

#include "util/sub.h"
#include "util/system_win32.h"

namespace {

// The timer id used with SetTimer in OnCreate, and with KillTimer in OnTimer and OnClose.
constexpr UINT_PTR TimeoutTimer = 1;
// Button slots 0 to 2 get control ids 100 to 102.
constexpr int FirstButtonId = 100;
constexpr COLORREF BandColour = RGB(0x00, 0x4E, 0x98);

inline void DeleteBrushFn(HBRUSH h) { ::DeleteObject(h); }
using UniqueHbrush = unique_any<HBRUSH, DeleteBrushFn>;

void FillBand(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

}  // namespace

MsgBoxWindow::MsgBoxWindow(HWND owner, std::string caption, std::string buttons, uint32_t flags,
                           int timeoutMs)
    : owner_(owner),
      caption_(std::move(caption)),
      buttons_(std::move(buttons)),
      flags_(flags),
      timeoutMs_(timeoutMs),
      instance_(GetModuleHandleA(nullptr)) {}

// The order matters. The library decides whether a rich-edit control is tried, the font must exist
// before any control takes it, SetText sizes the text control before PlaceBox reads that size, and
// the buttons are placed from the client area that PlaceBox produced.
int MsgBoxWindow::Run(const std::string& markup) {
  LoadTextLibrary();
  previousActive_ = GetActiveWindow();
  // The window that was active is disabled so the box is modal over it. Every exit path ends in
  // RestoreOwner, which enables it again.
  if (previousActive_) EnableWindow(previousActive_, FALSE);
  CreateBoxFont();
  if (!CreateBox()) {
    // Even when creation fails, EndLoop enables the disabled window again and unregisters the
    // class.
    EndLoop();
    return 0;
  }
  if (flags_ & MbCloseGreyed)
    EnableMenuItem(GetSystemMenu(box_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  CreateTextControl();
  SetText(markup);
  PlaceBox();
  ChooseIcon();
  CreateButtons();
  MessageLoop();
  return result_;
}

void MsgBoxWindow::LoadTextLibrary() {
  // Loaded once for the process and kept; each box holds its own reference as well.
  static HMODULE processCopy = LoadSystemLibrary("RICHED32.DLL");
  textLibrary_.reset(LoadSystemLibrary("RICHED32.DLL"));
  // The rich-edit control is used only when both the process-wide load and this box's own load
  // succeeded.
  richEdit_ = processCopy != nullptr && textLibrary_;
}

void MsgBoxWindow::CreateBoxFont() {
  const MsgBoxFontSettings& f = CurrentMsgBoxFont();
  // Converts points to pixels, for example 8 points at 96 dpi gives 11. The negative height asks
  // for that character height rather than cell height.
  int height = MulDiv(f.Size, ScreenPixelsPerInchY(), 72);
  font_.reset(CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, f.Charset,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, f.Face.c_str()));
}

bool MsgBoxWindow::CreateBox() {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &MsgBoxWindow::WndProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = MsgBoxClassName;
  // Fails harmlessly when an outer box still holds the class.
  RegisterClassA(&wc);
  // The return value is not needed, because WndProc stores the handle in box_ on WM_NCCREATE from
  // the this pointer passed here. The tiny off-screen window is moved and sized by PlaceBox.
  CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, MsgBoxClassName, caption_.c_str(),
                  WS_VISIBLE | WS_CAPTION | WS_SYSMENU, -100, -100, 10, 10, owner_, nullptr,
                  instance_, this);
  return box_ != nullptr;
}

void MsgBoxWindow::PlaceBox() {
  RECT r{};
  GetWindowRect(text_, &r);
  Size2 control{r.right - r.left, r.bottom - r.top};
  SystemMetrics metrics{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                        GetSystemMetrics(SM_CYCAPTION)};
  // The box size comes from the text control's real size after SetText, including any widening for
  // bold.
  Size2 box = BoxSize(control, metrics);
  POINT at = CenterInWorkArea(box.Width, box.Height);
  SetWindowPos(box_, nullptr, at.x, at.y, box.Width, box.Height,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT client{};
  GetClientRect(box_, &client);
  Rect2 place = PlaceTextControl({client.right, client.bottom}, control);
  MoveWindow(text_, place.X, place.Y, place.Width, place.Height, TRUE);
}

void MsgBoxWindow::ChooseIcon() {
  LPCSTR system = nullptr;
  // Bits 0xF0 pick a system icon. Any other value falls back to the program's own icon.
  switch (flags_ & 0xF0) {
    case 0x10: system = reinterpret_cast<LPCSTR>(IDI_HAND); break;
    case 0x20: system = reinterpret_cast<LPCSTR>(IDI_QUESTION); break;
    case 0x30: system = reinterpret_cast<LPCSTR>(IDI_EXCLAMATION); break;
    case 0x40: system = reinterpret_cast<LPCSTR>(IDI_ASTERISK); break;
    default: break;
  }
  // A program without the icon resource simply shows the empty band.
  icon_ = system ? LoadIconA(nullptr, system) : LoadIconA(instance_, "MainIcon");
}

void MsgBoxWindow::CreateButtons() {
  std::vector<ButtonSpec> set = ButtonSet(flags_);
  const int count = static_cast<int>(set.size());
  const int focus = DefaultButtonIndex(flags_, count);
  RECT client{};
  GetClientRect(box_, &client);
  for (int slot = 0; slot < count; ++slot) {
    // Each caption is kept so that the keyboard filter can match accelerators against the labels
    // actually shown.
    slotCaptions_[slot] = SUB::Item(buttons_, set[slot].CaptionIndex);
    Rect2 r = ButtonRect({client.right, client.bottom}, count, slot);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                  (slot == focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = CreateWindowExA(0, "BUTTON", slotCaptions_[slot].c_str(), style, r.X, r.Y,
                                  r.Width, r.Height, box_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstButtonId + slot)),
                                  instance_, nullptr);
    // A button that failed to create leaves its slot null. OnCommand, OnTimer and the keyboard
    // filter all test slots before use.
    if (!button) continue;
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // The button's result is stored on the button itself, and OnCommand, OnTimer and FilterMessage
    // read it back from there.
    SetWindowLongPtrA(button, GWLP_USERDATA, set[slot].Result);
    slots_[slot] = button;
  }
  if (focus >= 0 && slots_[focus]) SetFocus(slots_[focus]);
}

void MsgBoxWindow::MessageLoop() {
  MSG msg;
  // done_ is set by OnDestroy, so the loop ends after the dispatch that destroyed the box.
  while (!done_) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // A quit request ends the box as a close would and is passed on to the outer loop.
      if (box_) SendMessageA(box_, WM_CLOSE, 0, 0);
      // The quit request is taken off the queue by GetMessage, so it is posted again for the outer
      // loop to see.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // A failing GetMessage would return −1 again at once, so the loop stops rather than spinning.
    if (got == -1) break;
    // The filter runs before TranslateMessage, so keys it consumes never reach the focused
    // control.
    if (FilterMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EndLoop();
}

void MsgBoxWindow::EndLoop() {
  // box_ is still set only when the loop ended without the window being destroyed, so the box is
  // closed here.
  if (box_) OnClose();
  RestoreOwner();
  // Only now are the box and its buttons gone, so the class can go and the font is unused.
  UnregisterClassA(MsgBoxClassName, instance_);
  font_.reset();
}

void MsgBoxWindow::Answer(int result) {
  if (closing_) return;  // the first answer wins over a time-out racing with it
  result_ = result;
  RequestClose();
}

// Posting rather than destroying lets the handler that asked, such as the keyboard filter or the
// timer, return before the window goes. closing_ keeps a second request from posting another
// WM_CLOSE.
void MsgBoxWindow::RequestClose() {
  if (closing_ || !box_) return;
  closing_ = true;
  PostMessageA(box_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK MsgBoxWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the this pointer from CreateBox. Messages that arrive before it find no
  // object and go to DefWindowProcA.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<MsgBoxWindow*>(create->lpCreateParams);
    self->box_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MsgBoxWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // WM_NCDESTROY is the window's last message. Clearing the pointer and box_ here tells EndLoop
  // and RequestClose that the window is gone.
  if (!self || msg == WM_NCDESTROY) {
    if (self) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->box_ = nullptr;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return self->HandleMessage(msg, wParam, lParam);
}

LRESULT MsgBoxWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_TIMER: OnTimer(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: return OnDestroy();
    case WM_PAINT: OnPaint(); return 0;
    case WM_NOTIFY: OnNotify(reinterpret_cast<const NMHDR*>(lParam)); return 0;
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    default: break;
  }
  UINT autoPlay = CancelAutoPlayMessage();
  // Returning 1 to the registered AutoPlay message cancels AutoPlay while the box is up.
  if (autoPlay != 0 && msg == autoPlay) return 1;  // no AutoPlay while a disk is asked for
  return DefWindowProcA(box_, msg, wParam, lParam);
}

void MsgBoxWindow::OnCreate() {
  // The timer is started while CreateWindowExA is still running, so the time-out counts from
  // creation rather than from when the box is shown.
  if (timeoutMs_ > 0) SetTimer(box_, TimeoutTimer, static_cast<UINT>(timeoutMs_), nullptr);
}

void MsgBoxWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only clicks count, and the click is matched to a slot by the button handle in lParam.
  if (HIWORD(wParam) != BN_CLICKED) return;
  HWND button = reinterpret_cast<HWND>(lParam);
  for (HWND slot : slots_) {
    if (slot && slot == button) Answer(static_cast<int>(GetWindowLongPtrA(slot, GWLP_USERDATA)));
  }
}

void MsgBoxWindow::OnTimer() {
  // The timer is killed first so it answers only once. Without buttons it answers 0.
  KillTimer(box_, TimeoutTimer);
  Answer(slots_[0] ? static_cast<int>(GetWindowLongPtrA(slots_[0], GWLP_USERDATA)) : 0);
}

void MsgBoxWindow::RestoreOwner() {
  // The window may have been destroyed while the box was up. previousActive_ is cleared
  // afterwards, so the second call from OnClose and EndLoop does nothing.
  if (previousActive_ && IsWindow(previousActive_)) {
    EnableWindow(previousActive_, TRUE);
    SetActiveWindow(previousActive_);
    SetFocus(previousActive_);
  }
  previousActive_ = nullptr;
}

void MsgBoxWindow::OnClose() {
  // After closing_ is set, any later Answer is ignored, so a close from the caption button leaves
  // result_ as it was.
  closing_ = true;
  // The window that was active comes back first, so that activation returns to it rather
  // than to another program when the box goes.
  RestoreOwner();
  if (timeoutMs_ > 0) KillTimer(box_, TimeoutTimer);
  DestroyWindow(box_);
}

LRESULT MsgBoxWindow::OnDestroy() {
  // Sets done_, which ends MessageLoop.
  done_ = true;
  return 1;
}

void MsgBoxWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box_, &ps);
  RECT client{};
  GetClientRect(box_, &client);
  const int w = client.right;
  const int h = client.bottom;
  // The window colour is painted first, then a dark line and a white line at 37 and 36 pixels from
  // the bottom, then the button-face strip in the last 35 pixels.
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  FillBand(dc, 0, h - 37, w, h - 36, GetSysColorBrush(COLOR_3DDKSHADOW));
  FillBand(dc, 0, h - 36, w, h - 35, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillBand(dc, 0, h - 35, w, h, GetSysColorBrush(COLOR_BTNFACE));
  // The brush is created on each paint and deleted by UniqueHbrush when OnPaint returns.
  UniqueHbrush band(CreateSolidBrush(BandColour));
  if (band) FillBand(dc, 0, 0, BandWidth, h - 37, band.get());
  if (icon_) DrawIcon(dc, 11, 20, icon_);
  EndPaint(box_, &ps);
}

void MsgBoxWindow::OnNotify(const NMHDR* header) {
  // The rich-edit control sends this notification while EM_REQUESTRESIZE is being handled, so
  // WidenForBold can read requested_ as soon as its send returns.
  if (!header || header->hwndFrom != text_ || header->code != EN_REQUESTRESIZE) return;
  const RECT& r = reinterpret_cast<const REQRESIZE*>(header)->rc;
  requested_ = {r.right - r.left, r.bottom - r.top};
}

LRESULT MsgBoxWindow::OnCtlColorStatic(HDC dc) {
  // The plain edit control that stands in for the rich-edit one is read-only, which would
  // otherwise paint it grey.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  // The returned brush is a system brush and is not deleted.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}
