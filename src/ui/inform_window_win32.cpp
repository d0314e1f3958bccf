// The "OxRichEditBox" window: a read-only rich-edit page, an optional link button, its own loop.
#include "ui/inform_window_win32.h"

#include <richedit.h>

#include <utility>

#include "ui/inform.h"
#include "ui/inform_win32.h"
#include "ui/modal_loop_win32.h"
#include "util/debug_log_win32.h"
#include "util/run_program_win32.h"
#include "util/system_win32.h"

namespace {

constexpr int LinkButtonId = 1;

bool RegisterInformClass(HINSTANCE instance, WNDPROC proc) {
  static const ATOM atom = [&] {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = InformClassName;
    return RegisterClassA(&wc);
  }();
  return atom != 0;
}

// Loaded once and kept for the life of the process; without it the page falls back to a plain
// edit control.
bool TextLibraryLoaded() {
  static const HMODULE library = LoadSystemLibrary("RICHED32.DLL");
  return library != nullptr;
}

void FillBand(HDC dc, int left, int top, int right, int bottom, int colour) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, GetSysColorBrush(colour));
}

void Trace(const std::string& line) {
  LogLine(line);
  ConsolePidLine(line);
}

}  // namespace

// The browser gets the signed-in user's rights, never the elevated agent's.
bool OpenInformLink(const std::string& link) {
  switch (OpenLinkAsSignedInUser(link)) {
    case TStartedAs::SignedInUser:
      return true;
    case TStartedAs::OwnRights:
      Trace("ShowInform() - the link was opened with the agent's own rights: " + LinkForLog(link));
      return true;
    case TStartedAs::Refused:
      Trace("ShowInform() - not opened, no signed-in user's rights, ours are elevated: " +
            LinkForLog(link));
      return false;
    case TStartedAs::NotStarted:
      break;
  }
  Trace("ShowInform() - the link could not be opened: " + LinkForLog(link));
  return false;
}

InformWindow::InformWindow(InformRequest request)
    : request_(std::move(request)), instance_(GetModuleHandleA(nullptr)) {}

InformWindow::~InformWindow() {
  if (window_) DestroyWindow(window_);  // the procedure must not outlive this object
}

bool InformWindow::Run() {
  CreateFonts();
  if (!CreateFrame()) {
    Trace("ShowInform() - the window could not be created");
    return false;
  }
  CreateTextControl();
  if (HasLink()) CreateButton();
  LayOut();
  SetFocus(button_ ? button_ : text_);
  const LoopResult end = RunModalLoop(done_, [this](const MSG& msg) { return FilterMessage(msg); });
  if (window_) DestroyWindow(window_);
  // The loop that asked to quit is the caller's, not ours: pass the request on.
  if (end.End == LoopEnd::Quit) PostQuitMessage(end.QuitCode);
  // A window ended by a quit request or a failing loop was not read: it does not count as shown.
  return end.End == LoopEnd::Done;
}

void InformWindow::CreateFonts() {
  const int points = InformButtonFontPoints(request_.FontSize);
  const int buttonPixels = MulDiv(points, ScreenPixelsPerInchY(), 72);
  buttonFont_.reset(CreateFontA(-buttonPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                request_.Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                request_.FontFace.c_str()));
  textFont_.reset(CreateFontA(InformTextCellHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              request_.Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                              InformTextFace(request_.FontFace).c_str()));
}

bool InformWindow::CreateFrame() {
  if (!RegisterInformClass(instance_, &InformWindow::WndProc)) return false;
  const Size2 screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Rect2 r = PlaceInformWindow({request_.Width, request_.Height}, screen);
  // An owner that has gone meanwhile would make the creation fail: show the page unowned.
  HWND owner = (request_.Owner && IsWindow(request_.Owner)) ? request_.Owner : nullptr;
  // The close box (and so the window menu) is there so that a page without a link can be closed.
  CreateWindowExA(WS_EX_DLGMODALFRAME, InformClassName, request_.Caption.c_str(),
                  WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, r.X, r.Y, r.Width,
                  r.Height, owner, nullptr, instance_, this);
  return window_ != nullptr;
}

void InformWindow::CreateTextControl() {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE | ES_WANTRETURN;
  if (request_.RightToLeft) style |= ES_RIGHT;
  const DWORD exStyle = request_.RightToLeft ? WS_EX_RTLREADING : 0;
  const bool richEdit = TextLibraryLoaded();
  text_ = CreateWindowExA(exStyle, richEdit ? "RICHEDIT" : "EDIT", "", style, 0, 0, 0, 0, window_,
                          nullptr, instance_, nullptr);
  if (!text_) return;
  SendMessageA(text_, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_.get()), FALSE);
  if (richEdit) SendMessageA(text_, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
  SetWindowTextA(text_, request_.Text.c_str());
}

void InformWindow::CreateButton() {
  button_ = CreateWindowExA(0, "BUTTON", request_.ButtonCaption.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(LinkButtonId)),
                            instance_, nullptr);
  if (!button_) return;
  SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), FALSE);
}

void InformWindow::LayOut() {
  RECT client{};
  GetClientRect(window_, &client);
  const InformLayout layout = LayOutInform({client.right, client.bottom}, HasLink());
  const Rect2& t = layout.Text;
  const Rect2& b = layout.Button;
  if (text_) MoveWindow(text_, t.X, t.Y, t.Width, t.Height, TRUE);
  if (button_) MoveWindow(button_, b.X, b.Y, b.Width, b.Height, TRUE);
}

bool InformWindow::FilterMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE || !window_) return false;
  if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
  PostMessageA(window_, WM_CLOSE, 0, 0);
  return true;
}

LRESULT CALLBACK InformWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<InformWindow*>(create->lpCreateParams);
    self->window_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<InformWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self || msg == WM_NCDESTROY) {
    if (self) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->window_ = nullptr;
      self->text_ = self->button_ = nullptr;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return self->HandleMessage(msg, wParam, lParam);
}

LRESULT InformWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: OnSize(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_COMMAND: OnCommand(wParam); return 0;
    case WM_DESTROY: return OnDestroy();
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    default: break;
  }
  return DefWindowProcA(window_, msg, wParam, lParam);
}

void InformWindow::OnSize() { LayOut(); }

void InformWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client{};
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (HasLink()) {
    const int top = InformBandTop(client.bottom);
    FillBand(dc, 0, top, client.right, top + 1, COLOR_3DDKSHADOW);
    FillBand(dc, 0, top + 1, client.right, client.bottom, COLOR_BTNFACE);
  }
  EndPaint(window_, &ps);
}

void InformWindow::OnCommand(WPARAM wParam) {
  if (LOWORD(wParam) != LinkButtonId || HIWORD(wParam) != BN_CLICKED || !button_) return;
  if (opened_) return;  // a second click before the window is gone opens nothing more
  opened_ = true;
  OpenInformLink(request_.Link);
  PostMessageA(window_, WM_CLOSE, 0, 0);
}

LRESULT InformWindow::OnDestroy() {
  done_ = true;
  return 1;
}

LRESULT InformWindow::OnCtlColorStatic(HDC dc) {
  // The plain edit control that stands in for the rich-edit one is read-only, which would
  // otherwise paint it grey.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}
