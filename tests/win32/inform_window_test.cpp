// The inform window shown for real under Wine, handled by a robot that runs inside the window's
// own message loop (a thread timer of the test thread). Links go to a recorder program that the
// prefix's http and https handlers point at while a test runs, never to a browser.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inform_win32.h"
#include "ui/modal_loop_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "inform_robot.h"
#include "util_viewer.h"

namespace {

using inform_test::FindInform;
using inform_test::InformRobot;
using inform_test::LinkHandlers;
using inform_test::LinkRecorder;
using window_robot::ClientSize;
using window_robot::FirstButton;
using window_robot::RectInParent;
using window_robot::ScreenPixelsPerInch;
using window_robot::TextControl;
using window_robot::WindowText;

// Limit on how long Show may take when the robot closes the window at once. It is well below the
// robot's 10 s fallback, so passing means the window ended by itself rather than by being
// destroyed.
constexpr DWORD ClosedWithinMs = 5000;

// What the robot saw of the window.
struct Seen {
  std::string Title, Text, ButtonText;
  bool HasButton = false;
  // Window is in screen coordinates. TextRect and ButtonRect are relative to the inform window, so
  // they compare directly with Client.
  RECT Window{}, TextRect{}, ButtonRect{};
  SIZE Client{};
  LONG Style = 0, TextStyle = 0, TextExStyle = 0;
  HWND Owner = nullptr;
  bool ButtonFocused = false, ButtonDefault = false;
};

// Must run inside the robot's action, while the window still exists. Without a button, the button
// fields keep their defaults.
Seen Look(HWND window) {
  Seen s;
  HWND text = TextControl(window);
  HWND button = FirstButton(window);
  s.Title = WindowText(window);
  s.Text = WindowText(text);
  s.HasButton = button != nullptr;
  GetWindowRect(window, &s.Window);
  s.Client = ClientSize(window);
  s.TextRect = RectInParent(text, window);
  s.Style = GetWindowLongA(window, GWL_STYLE);
  s.TextStyle = GetWindowLongA(text, GWL_STYLE);
  s.TextExStyle = GetWindowLongA(text, GWL_EXSTYLE);
  s.Owner = GetWindow(window, GW_OWNER);
  if (button) {
    s.ButtonText = WindowText(button);
    s.ButtonRect = RectInParent(button, window);
    // GetFocus answers for the calling thread, which works because the robot runs on the test
    // thread that owns the window.
    s.ButtonFocused = GetFocus() == button;
    // The low four bits of a button's style hold its kind, so this is true only for a default push
    // button.
    s.ButtonDefault = (GetWindowLongA(button, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
  }
  return s;
}

// The text runs from x=3 to the right edge. With a button it ends 43 pixels above the bottom, and
// a 160x25 button is centred 33 pixels above the bottom. For a 400x260 client: text bottom 217,
// button left 120, button top 227.
void ExpectLaidOut(const Seen& s) {
  const int textHeight = s.HasButton ? s.Client.cy - 43 : s.Client.cy;
  EXPECT_EQ(s.TextRect.left, 3);
  EXPECT_EQ(s.TextRect.top, 0);
  EXPECT_EQ(s.TextRect.right, s.Client.cx);
  EXPECT_EQ(s.TextRect.bottom, textHeight);
  if (!s.HasButton) return;
  EXPECT_EQ(s.ButtonRect.right - s.ButtonRect.left, 160);
  EXPECT_EQ(s.ButtonRect.bottom - s.ButtonRect.top, 25);
  EXPECT_EQ(s.ButtonRect.left, (s.Client.cx - 160) / 2);
  EXPECT_EQ(s.ButtonRect.top, s.Client.cy - 33);
}

// Shared defaults for the tests that do not vary the size, direction, font or charset.
bool Show(const std::string& text, const std::string& link, HWND owner = nullptr,
          int width = 420, int height = 300) {
  return ShowInform(owner, "New Version", "Download", text, link, width, height, false, "Tahoma",
                    8, 1);
}


// ---- Tests -----------------------------------------------------------------------------------

TEST(InformWin32, ShowsTextCaptionAndALinkButtonThatOpensTheLink) {
  // Created before Show so that the http and https handlers already point at the recorder when the
  // button opens the link.
  LinkRecorder recorder;
  const std::string page = "Version 2.0 is out.\r\nIt is faster.";
  Seen seen;
  InformRobot robot([&](HWND window) {
    seen = Look(window);
    // BM_CLICK is sent, not posted, so the click is handled before the action returns.
    SendMessageA(FirstButton(window), BM_CLICK, 0, 0);
  });
  DWORD start = GetTickCount();
  // The spaces around the link must be trimmed before it is opened, as the recorded link shows.
  EXPECT_TRUE(Show(page, "  https://example.com/new?v=2  "));
  EXPECT_LT(GetTickCount() - start, ClosedWithinMs);
  // Asserted first so that a window that never appeared fails here rather than through empty Seen
  // values.
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(FindInform(), nullptr);

  EXPECT_EQ(seen.Title, "New Version");
  EXPECT_EQ(seen.Text, page);
  ASSERT_TRUE(seen.HasButton);
  EXPECT_EQ(seen.ButtonText, "Download");
  EXPECT_TRUE(seen.ButtonFocused);
  EXPECT_TRUE(seen.ButtonDefault);
  ExpectLaidOut(seen);
  EXPECT_EQ(recorder.Links(1), std::vector<std::string>{"https://example.com/new?v=2"});
}

// Compares the outer window size, centred on the primary screen. On a 1024x768 screen: left
// (1024-421)/2 = 301, top (768-303)/2 = 232.
TEST(InformWin32, WindowHasItsSizeIsCentredAndCanBeClosedFromItsFrame) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  Seen seen;
  InformRobot robot([&](HWND window) {
    seen = Look(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(Show("Sized", "", nullptr, 421, 303));
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(seen.Window.right - seen.Window.left, 421);
  EXPECT_EQ(seen.Window.bottom - seen.Window.top, 303);
  EXPECT_EQ(seen.Window.left, (screenW - 421) / 2);
  EXPECT_EQ(seen.Window.top, (screenH - 303) / 2);
  EXPECT_TRUE(seen.Style & WS_THICKFRAME);  // resizable
  EXPECT_TRUE(seen.Style & WS_SYSMENU);     // the close box
  EXPECT_EQ(seen.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
}

// Both an empty link and a non-web link show only text. Only the non-empty rejected link is
// logged.
TEST(InformWin32, NoButtonWithoutAWebLink) {
  // Which links count as web links is checked natively; here, what the window makes of them.
  const std::vector<std::string> links = {"", "\\\\host\\share\\x.exe"};
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    TestViewer viewer;
    Seen seen;
    InformRobot robot([&](HWND window) {
      seen = Look(window);
      PostMessageA(window, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(Show("Only text", link));
    ASSERT_TRUE(robot.Acted());
    EXPECT_FALSE(seen.HasButton);
    EXPECT_EQ(seen.Text, "Only text");
    ExpectLaidOut(seen);
    const bool logged = viewer.Text().find("not a web link") != std::string::npos;
    EXPECT_EQ(logged, !link.empty());
  }
}

// With empty text no window appears, so the robot never acts. Only the trimmed web link gives
// true; every other entry gives false and must leave nothing in the record.
TEST(InformWin32, EmptyTextOpensOnlyAWebLinkAndShowsNoWindow) {
  LinkRecorder recorder;
  // Were the file link handed to the shell, the recorder would start by itself and record it.
  SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", recorder.File().c_str());
  InformRobot robot([](HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); });
  const std::string program = ExeDir(true) + "fake_engine.exe";
  struct Case {
    std::string Link;
    bool Result;
  } cases[] = {{program, false},
               {"\\\\127.0.0.1\\share\\x.exe", false},
               {"file:///" + program, false},
               {"", false},
               {"   ", false},
               {" HTTP://EXAMPLE.COM/Page ", true}};
  // The upper-case scheme is accepted, and the link is opened as given apart from the trimmed
  // spaces.
  for (const Case& c : cases) EXPECT_EQ(Show("", c.Link), c.Result) << c.Link;
  SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", nullptr);
  EXPECT_EQ(recorder.Links(1), std::vector<std::string>{"HTTP://EXAMPLE.COM/Page"});
  EXPECT_FALSE(robot.Acted());
}

// The handler names a program that does not exist, so opening the link fails. Show must then
// return false and log the failure.
TEST(InformWin32, LinkThatCannotBeOpenedIsNoSuccess) {
  LinkHandlers handlers("\"C:\\no such folder\\no-browser.exe\" \"%1\"");
  TestViewer viewer;
  EXPECT_FALSE(Show("", "https://example.com/"));
  EXPECT_NE(viewer.Text().find("could not be opened"), std::string::npos);
}

TEST(InformWin32, EscapeAndTheCloseBoxCloseIt) {
  struct Case {
    const char* Name;
    std::string Link;
    std::function<void(HWND)> Close;
  };
  // Escape goes to whichever control has focus, so each case also checks that a focused control
  // passes Escape on to the window.
  auto escape = [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); };
  auto closeBox = [](HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); };
  const std::vector<Case> cases = {
      {"escape on the button", "https://example.com/", escape},
      {"escape on the text", "", escape},
      {"close box without a button", "", closeBox},
  };
  LinkRecorder recorder;
  // A fresh robot for each case, since a robot acts only once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND focus = nullptr;
    InformRobot robot([&](HWND window) {
      focus = GetFocus();
      c.Close(window);
    });
    DWORD start = GetTickCount();
    EXPECT_TRUE(Show("Close me", c.Link));
    EXPECT_LT(GetTickCount() - start, ClosedWithinMs);
    EXPECT_TRUE(robot.Acted());
    EXPECT_NE(focus, nullptr);  // keys reach the window
    EXPECT_EQ(FindInform(), nullptr);
  }
  // Links(0) returns after the first parse, because any list holds at least zero runs. This checks
  // only what was recorded by then.
  EXPECT_TRUE(recorder.Links(0).empty());  // closing opens nothing
}

// The window was not read: the agent must not record the announcement as made.
TEST(InformWin32, QuitRequestEndsTheWindowUnshownAndReachesTheCaller) {
  // Drains any leftover WM_QUIT so that the quit found after Show can only be the one the robot
  // posted.
  MSG stale;
  while (PeekMessageA(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  InformRobot robot([](HWND) { PostQuitMessage(7); });
  DWORD start = GetTickCount();
  // Show must return false, and the quit with code 7 must be left in the queue for the caller.
  EXPECT_FALSE(Show("Quit while shown", "https://example.com/"));
  EXPECT_LT(GetTickCount() - start, ClosedWithinMs);
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(FindInform(), nullptr);
  MSG quit{};
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
}

// Each size is applied and read back inside the action while the window is open, once larger and
// twice smaller than the default.
TEST(InformWin32, ResizingKeepsTheButtonCentredAndTheBand) {
  std::vector<Seen> sizes;
  InformRobot robot([&](HWND window) {
    for (SIZE s : {SIZE{600, 500}, SIZE{250, 200}, SIZE{333, 257}}) {
      SetWindowPos(window, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER);
      sizes.push_back(Look(window));
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  Show("Resize me", "https://example.com/");
  ASSERT_EQ(sizes.size(), 3u);
  for (const Seen& s : sizes) {
    SCOPED_TRACE(s.Client.cx);
    ExpectLaidOut(s);
  }
}

// "Tahoma" spelled exactly gives Verdana text and a Tahoma button, while "tahoma" is used
// unchanged for both. The button height is minus the pixel size of its points: at 96 ppi, 8 points
// give -MulDiv(8, 96, 72) = -11.
TEST(InformWin32, TahomaGivesVerdanaTextAndTahomaButton) {
  const int ppi = ScreenPixelsPerInch();
  struct Case {
    std::string Face;
    int Size;
    std::string TextFace, ButtonFace;
    int ButtonPoints;
  } cases[] = {{"Tahoma", 8, "Verdana", "Tahoma", 8}, {"tahoma", 10, "tahoma", "tahoma", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Face);
    LOGFONTA text{}, button{};
    InformRobot robot([&](HWND window) {
      auto font = [](HWND h) { return reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)); };
      CHARFORMATA cf{};
      cf.cbSize = sizeof cf;
      SendMessageA(TextControl(window), EM_GETCHARFORMAT, SCF_DEFAULT,
                   reinterpret_cast<LPARAM>(&cf));
      // The rich edit's default character format carries the face the text is shown in.
      lstrcpynA(text.lfFaceName, cf.szFaceName, LF_FACESIZE);
      GetObjectA(font(FirstButton(window)), sizeof button, &button);
      PostMessageA(window, WM_CLOSE, 0, 0);
    });
    ShowInform(nullptr, "Fonts", "Download", "Text", "https://example.com/", 360, 360, false,
               c.Face, c.Size, 1);
    EXPECT_STREQ(text.lfFaceName, c.TextFace.c_str());
    EXPECT_STREQ(button.lfFaceName, c.ButtonFace.c_str());
    EXPECT_EQ(button.lfHeight, -MulDiv(c.ButtonPoints, ppi, 72));
    EXPECT_EQ(button.lfCharSet, 1);
  }
}

// Alignment and reading order must follow the RTL flag. The vertical scroll and read-only styles
// are expected in both directions.
TEST(InformWin32, RightToLeftTextIsRightAlignedAndLongTextScrolls) {
  std::string page;
  for (int i = 0; i < 100; ++i) page += "shalom\r\n";
  for (bool rtl : {true, false}) {
    Seen seen;
    InformRobot robot([&](HWND window) {
      seen = Look(window);
      PostMessageA(window, WM_CLOSE, 0, 0);
    });
    ShowInform(nullptr, "RTL", "Download", page, "", 360, 360, rtl, "Tahoma", 8, 177);
    EXPECT_EQ((seen.TextStyle & ES_RIGHT) != 0, rtl);
    EXPECT_EQ((seen.TextExStyle & WS_EX_RTLREADING) != 0, rtl);
    EXPECT_TRUE(seen.TextStyle & WS_VSCROLL);
    EXPECT_TRUE(seen.TextStyle & ES_READONLY);
  }
}

// After the owner is destroyed, its now-invalid handle is still passed, and the window must show
// without an owner.
TEST(InformWin32, IsOwnedByTheOwnerAndShownUnownedWhenTheOwnerIsGone) {
  HWND owner = CreateWindowExA(0, "STATIC", "agent", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(owner);
  for (bool alive : {true, false}) {
    if (!alive) DestroyWindow(owner);
    Seen seen;
    InformRobot robot([&](HWND window) {
      seen = Look(window);
      PostMessageA(window, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(Show("Owned", "", owner));
    ASSERT_TRUE(robot.Acted());
    EXPECT_EQ(seen.Owner, alive ? owner : nullptr);
  }
}

// ---- The loop on its own: ends that a window cannot easily provoke ---------------------------

int getCalls = 0;

// Returns -1, the GetMessage error result, and counts its calls.
BOOL WINAPI FailingGet(LPMSG, HWND, UINT, UINT) {
  ++getCalls;
  return -1;
}

// Fills in a WM_QUIT with exit code 42 and returns 0, as GetMessage does for a quit.
BOOL WINAPI QuittingGet(LPMSG msg, HWND, UINT, UINT) {
  ++getCalls;
  *msg = MSG{};
  msg->message = WM_QUIT;
  msg->wParam = 42;
  return 0;
}

// done stays false for the first two runs, so only the getter's result can end them. Each getter
// must be called exactly once.
TEST(ModalLoopWin32, EndsOnAnErrorAQuitOrItsDoneFlag) {
  bool done = false;
  getCalls = 0;
  LoopResult error = RunModalLoop(done, nullptr, &FailingGet);
  EXPECT_EQ(error.End, LoopEnd::Error);
  EXPECT_EQ(getCalls, 1);  // no second try: an error return would repeat for ever

  getCalls = 0;
  LoopResult quit = RunModalLoop(done, nullptr, &QuittingGet);
  EXPECT_EQ(quit.End, LoopEnd::Quit);
  EXPECT_EQ(quit.QuitCode, 42);
  EXPECT_EQ(getCalls, 1);

  // Two thread messages are queued before the loop runs. The loop must end with Done once the
  // handler sets done on the second, having seen both in posting order.
  std::vector<UINT> seen;
  PostThreadMessageA(GetCurrentThreadId(), WM_APP + 1, 0, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_APP + 2, 0, 0);
  LoopResult finished = RunModalLoop(done, [&](const MSG& msg) {
    if (msg.message < WM_APP) return false;
    seen.push_back(msg.message);
    done = msg.message == WM_APP + 2;
    return true;
  });
  EXPECT_EQ(finished.End, LoopEnd::Done);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
}

// Kills itself first so that it fires only once, then closes the inform window if one is open.
void CALLBACK CloseShowcase(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND window = FindInform()) PostMessageA(window, WM_CLOSE, 0, 0);
}

// Not run by default: shows the page for a few seconds so that a screenshot can be taken.
TEST(InformWin32, DISABLED_ShowcaseForScreenshots) {
  const char* page =
      "Version 2.0 of the product is available.\r\n\r\nWhat is new:\r\n\t- faster start\r\n"
      "\t- a new look\r\n\r\nPress the button below to read more and to download it.";
  for (uint8_t charset : {uint8_t(1), uint8_t(177)}) {
    // Each ShowInform blocks in its own loop, where this thread timer fires after 4 s and closes
    // the page before the next charset is shown.
    SetTimer(nullptr, 0, 4000, &CloseShowcase);
    ShowInform(nullptr, "New Version", "Download", page, "https://example.com/", 420, 320,
               charset == 177, "Tahoma", 8, charset);
  }
}

}  // namespace
