// The status window of every run mode.
#include "stub/status_window_win32.h"

#include <commctrl.h>

#include "agent/agent_hooks_win32.h"
#include "agent/agent_tick.h"
#include "agent/agent_window_win32.h"
#include "package/package_reader.h"
#include "util/command_line_win32.h"
#include "stub/process_state_win32.h"
#include "stub/setup_tick_win32.h"
#include "inet/http_client_win32.h"
#include "stub/workspace_win32.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

constexpr int WindowWidth = 492;
constexpr int WindowHeight = 110;

// Either value swaps the status line and the activity bar in OnCreate; every other charset keeps
// the left-to-right layout.
bool IsRightToLeft(int charset) { return charset == 177 || charset == 178; }

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// One instance lives in Window(). Proc binds it to the window through GWLP_USERDATA, and the
// handle fields stay null until creation and again after WM_NCDESTROY.
class TStatusWindow {
public:
  HWND Create(const std::string& title, int charset);
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND wnd = nullptr;
  HWND statusLine = nullptr;
  HWND mainBar = nullptr;
  HWND activityBar = nullptr;
  HWND progressLine = nullptr;
  UniqueHfont statusFont;
  // Set by DestroyMainWindow, read by RunStatusLoop after each dispatch, and reset by Create.
  bool loopEnded = false;
  // Answers WmAgentMsg. SetAgentQueryHandler replaces it, and a null handler restores
  // AgentCodeQuery.
  AgentQueryFn agentQuery = AgentCodeQuery;

private:
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnPaint();
  void OnTimer();
  void OnLocalMsg(WPARAM wParam, LPARAM lParam);
  HWND Child(const char* cls, DWORD style, int x, int y, int width, int height);

  int charset_ = 0;
};

// A function-local static, built on the first call and shared by every accessor below.
TStatusWindow& Window() {
  static TStatusWindow window;
  return window;
}

bool RegisterStatusClass(const std::string& name) {
  WNDCLASSA wc{};
  // An already registered name is reused, so a second Create with the same class name does not
  // fail.
  if (GetClassInfoA(Instance(), name.c_str(), &wc)) return true;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TStatusWindow::Proc;
  wc.hInstance = Instance();
  wc.hIcon = LoadIconA(Instance(), "MainIcon");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  return RegisterClassA(&wc) != 0;
}

HWND TStatusWindow::Create(const std::string& title, int charset) {
  charset_ = charset;
  loopEnded = false;
  if (!RegisterStatusClass(StubClassName())) return nullptr;
  POINT at = CenterInWorkArea(WindowWidth, WindowHeight);
  // Passing this as the creation parameter lets Proc bind the object at WM_NCCREATE.
  return CreateWindowExA(0, StubClassName().c_str(), title.c_str(),
                         WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, at.x, at.y, WindowWidth,
                         WindowHeight, nullptr, nullptr, Instance(), this);
}

LRESULT CALLBACK TStatusWindow::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries lpCreateParams. Any message arriving before it finds user data 0 and goes
  // to DefWindowProcA.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<TStatusWindow*>(create->lpCreateParams);
    self->wnd = wnd;
    SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TStatusWindow*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  // Unbinds the object and nulls its handles, so the accessors return null once the window is
  // gone; WM_NCDESTROY itself still reaches DefWindowProcA.
  if (msg == WM_NCDESTROY && self) {
    SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
    self->wnd = self->statusLine = self->mainBar = self->activityBar = nullptr;
    self->progressLine = nullptr;
    SetAgentWindow({});
    self = nullptr;
  }
  if (!self) return DefWindowProcA(wnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT TStatusWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A zero result means there is no such message, so no message is caught. A match is answered
  // with 1 and never reaches DefWindowProcA.
  UINT autoPlay = CancelAutoPlayMessage();
  if (autoPlay != 0 && msg == autoPlay) return 1;
  switch (msg) {
    case WM_CREATE: OnCreate(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_CLOSE:
      // Returning 0 keeps the window open. Only a close made after the abort flag is already set
      // reaches DefWindowProcA, which destroys the window.
      if (!CloseMainWindow()) return 0;
      break;
    case WM_DESTROY:
      ConsoleLine("- wm_Destroy -");
      DestroyMainWindow();
      break;
    case WM_QUIT:
      ConsoleLine("- wm_Quit -");
      DestroyMainWindow();
      break;
    case WM_TIMER: OnTimer(); break;
    case WmShutDown: SetStopCountdown(static_cast<int32_t>(wParam)); break;
    case WmLocalMsg: OnLocalMsg(wParam, lParam); break;
    case WmAgentMsg:
      // The query's answer is the message result, so DefWindowProcA is skipped.
      return agentQuery(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
  }
  // Handled messages also fall through to here, except the two early returns above.
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

HWND TStatusWindow::Child(const char* cls, DWORD style, int x, int y, int width, int height) {
  return CreateWindowExA(0, cls, "", WS_CHILD | style, x, y, width, height, wnd, nullptr,
                         Instance(), nullptr);
}

void TStatusWindow::OnCreate() {
  bool rtl = IsRightToLeft(charset_);
  // Left to right, the status line spans 70..410 and the activity bar 416..462. Right to left, the
  // status line spans 122..462 and the activity bar 70..116. The main bar spans 70..462 in both
  // layouts.
  statusLine = Child("Static", WS_VISIBLE, rtl ? 122 : 70, 20, 340, 18);
  mainBar = Child(PROGRESS_CLASSA, WS_VISIBLE, 70, 38, 392, 13);
  // Created without WS_VISIBLE, so it stays hidden unless shown elsewhere.
  activityBar = Child(PROGRESS_CLASSA, 0, rtl ? 70 : 416, 20, 46, 13);
  // Under the main bar and as wide; empty (and so invisible) until a download reports.
  progressLine = Child("Static", WS_VISIBLE | SS_NOPREFIX, 70, 55, 392, 16);
  // The window object keeps the font alive, because WM_SETFONT does not hand the font's ownership
  // to the controls.
  statusFont.reset(CreateFontA(11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
  SendMessageA(statusLine, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont.get()), 0);
  SendMessageA(progressLine, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont.get()), 0);
  SetAgentWindow({wnd, statusLine, mainBar, progressLine});
  // For a setup run, StatusWinMain calls SetTimer again with the same id, which replaces this 1000
  // ms interval.
  SetTimer(wnd, StatusTimerId, StatusTimerMs, nullptr);
}

void TStatusWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT client;
  GetClientRect(wnd, &client);
  // Fills the whole client area rather than only ps.rcPaint.
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  DrawIcon(dc, 18, 20, LoadIconA(Instance(), "MainIcon"));
  EndPaint(wnd, &ps);
}

void TStatusWindow::OnTimer() {
  // The agent works on every tick. A setup run kills the timer in its first tick, so the flow runs
  // once.
  if (IsAgentProgram())
    AgentTick();
  else
    SetupTimerTick(wnd);
}

void TStatusWindow::OnLocalMsg(WPARAM wParam, LPARAM lParam) {
  // wParam carries the host window and lParam a message number. The host is then given this window
  // and WmAgentMsg, under which queries are answered.
  SetHostWindow(reinterpret_cast<HWND>(wParam), static_cast<UINT>(lParam));
  HostNotify(50, reinterpret_cast<LPARAM>(wnd));
  HostNotify(51, WmAgentMsg);
}

// The common controls library is no KnownDLL, so it is not imported by name (the loader would
// take one from the setup file's folder); the system folder's copy registers the progress bar.
void InitProgressBars() {
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  // Looked up once per process; the library is never freed.
  static const auto init =
      LibraryProc<InitFn>(LoadSystemLibrary("comctl32.dll"), "InitCommonControlsEx");
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
  // When the lookup fails, the initialisation is skipped.
  if (init) init(&controls);
}

}  // namespace

HWND CreateMainWindow(const std::string& title, int charset) {
  return Window().Create(title, charset);
}

void RunStatusLoop() {
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    // Lets DestroyMainWindow end the loop without waiting for its posted quit to be retrieved.
    if (Window().loopEnded) break;
  }
}

void StatusWinMain() {
  // -1 stands for an absent switch; any value of 0 or more sets the agent's timer count.
  int64_t sleep = SwitchInt("/SleepX=", -1);
  if (sleep >= 0) SetAgentTimerCount(SleepTimerCount(sleep));
  InitProgressBars();
  const TGFileInfo& package = ProgramPackage();
  HWND wnd = CreateMainWindow(package.LangString("s0", "Ondrix Installation Suite"),
                                package.Charset());
  SetMsgBoxFont(package.FontName(), package.FontSize(), static_cast<uint8_t>(package.Charset()));
  if (wnd) {
    ShowWindow(wnd, SW_HIDE);
    // Replaces the interval OnCreate set, so the setup flow starts almost as soon as the loop
    // runs.
    if (!IsAgentProgram()) SetTimer(wnd, StatusTimerId, SetupFirstTickMs, nullptr);
    RunStatusLoop();
  }
  // These steps run even when creation failed, so an abort flag and the host notification follow
  // every call.
  KillTimer(wnd, StatusTimerId);
  SetDownloadAborted(true);
  FreeWinINet();
  HostNotify(43, 0);
}

HWND MainWindow() { return Window().wnd; }
HWND StatusLine() { return Window().statusLine; }
HWND MainProgressBar() { return Window().mainBar; }
HWND ActivityBar() { return Window().activityBar; }
HWND ProgressLine() { return Window().progressLine; }
bool LoopEnded() { return Window().loopEnded; }

bool CloseMainWindow() {
  LogLine(".. CloseMainWindow() - Start");
  // First close: the flag is false, gets set, and false is returned, so the window stays open.
  // Second close: true is returned and the window closes.
  bool aborted = DownloadAborted();
  if (!aborted) SetDownloadAborted(true);
  LogLine(".. CloseMainWindow() - End");
  return aborted;
}

void DestroyMainWindow() {
  LogLine(".. DestroyMainWindow() - Start");
  SetDownloadAborted(true);
  // Runs from WM_DESTROY, so every destruction path removes the workspace.
  DeleteWorkspace();
  PostQuitMessage(0);
  // Ends RunStatusLoop right after the current dispatch.
  Window().loopEnded = true;
  LogLine(".. DestroyMainWindow() - End");
}

void SetAgentQueryHandler(AgentQueryFn handler) {
  // A null handler restores the default, so agentQuery is never null.
  Window().agentQuery = handler ? handler : AgentCodeQuery;
}
