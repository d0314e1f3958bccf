// The message box shown for real under Wine, answered by a robot that runs inside the box's own
// message loop (a thread timer of the test thread), so no second thread and no person is needed.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/msg_box_win32.h"
#include "util/system_win32.h"
#include "window_robot.h"

namespace {

using window_robot::Buttons;
using window_robot::ClientSize;
using window_robot::RectInParent;
using window_robot::ScreenPixelsPerInch;
using window_robot::TextControl;
using window_robot::WindowRobot;
using window_robot::WindowText;

constexpr int SafetyTimeoutMs = 10000;  // a box the robot fails to answer still ends
// Twice SafetyTimeoutMs would fail this bound, so a box that ends only through its timeout fails
// the elapsed-time checks. The unsigned difference of two GetTickCount values still holds across a
// tick wrap.
constexpr DWORD AnsweredWithinMs = 5000;

// Acts once on the first box that appears while it lives.
struct BoxRobot : WindowRobot {
  explicit BoxRobot(Action action) : WindowRobot("OxMsgBox", std::move(action)) {}
};

// Selects the range, then asks for the selection's format. When the selection mixes bold and
// regular text, the rich edit drops CFM_BOLD from the returned mask, so a mixed range reads as not
// bold. The control's selection is left changed.
bool IsBold(HWND edit, LONG from, LONG to) {
  CHARRANGE range{from, to};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  DWORD mask = static_cast<DWORD>(
      SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
  return (mask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD);
}

// Height is the row pitch, the cell height plus external leading. Extent is the pixel width of one
// line drawn unwrapped.
struct LineMetrics {
  int Height = 0;
  int Extent = 0;
};

// What the default box font (Tahoma, 8 points) makes of one line on this screen.
LineMetrics MeasureDefaultFont(const std::string& line) {
  HDC dc = GetDC(nullptr);
  // The point size becomes pixels for this screen, e.g. MulDiv(8, 96, 72) = 11 at 96 dpi. The
  // negative height below asks for that character height, not the cell height.
  int height = MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           FF_SWISS, "Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE s{};
  GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &s);
  // The old font goes back into the screen DC before the new one is deleted, so no deleted font
  // stays selected in it.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return {tm.tmHeight + tm.tmExternalLeading, s.cx};
}

// The whole text fits in the control: the control's own line count against its height.
void ExpectTextFits(HWND edit, int lineHeight) {
  RECT r{};
  GetClientRect(edit, &r);
  int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  // The client rectangle starts at 0, so its bottom is the usable height.
  EXPECT_LE(lines * lineHeight, r.bottom) << lines << " lines";
}

TEST(MsgBoxWin32, TimeoutAnswersWithTheFirstButton) {
  // No robot answers, so the 300 ms timeout ends this box, and it answers with its first button,
  // Yes, which reads as true.
  EXPECT_TRUE(ConfirmBox(1, "Go on?", "", "", 1, 300));
  struct Case {
    uint32_t Flags;
    int Result;
  } cases[] = {{0x0, 1}, {0x1, 1}, {0x2, 3}, {0x3, 6}, {0x105, 4}, {0x6, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MsgBox(1, "Waiting", "Title", "", 1, c.Flags, 300), c.Result) << c.Flags;
  }
}

// Buttons is a '|'-separated caption list, and empty means the built-in captions. Keys are posted
// in order as message and wParam.
struct KeyCase {
  const char* Name;
  std::string Buttons;
  uint32_t Flags;
  std::vector<std::pair<UINT, WPARAM>> Keys;
  int Result;
};

TEST(MsgBoxWin32, KeyboardAnswersTheBox) {
  // The captions run OK, Cancel, Yes, No, Abort, Retry, Ignore. Ja and Nein carry no &, so the 'J'
  // and 'N' cases test the first-letter rule. With 0x104, 'J' picks Yes even though Nein is the
  // default.
  const std::string german = "|&OK|&Abbrechen|Ja|Nein|&Abbruch|&Wiederholen|&Ignorieren|";
  const std::vector<KeyCase> cases = {
      {"escape leaves the result 0", "", 0x4, {{WM_KEYDOWN, VK_ESCAPE}}, 0},
      {"letter without & presses by first letter", german, 0x4, {{WM_KEYDOWN, 'N'}}, 7},
      {"first letter of slot 0", german, 0x104, {{WM_KEYDOWN, 'J'}}, 6},
      {"accelerator after &", "", 0x3, {{WM_KEYDOWN, 'C'}}, 2},
      {"character matches the second character", "", 0x4, {{WM_CHAR, 'n'}}, 7},
      {"enter on the default button", "", 0x104, {{WM_KEYDOWN, VK_RETURN}}, 7},
      {"default 0x200 of two is the first", "", 0x201, {{WM_KEYDOWN, VK_RETURN}}, 1},
      {"right arrow moves on", "", 0x4, {{WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_RETURN}}, 7},
      {"left arrow wraps", "", 0x3, {{WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RETURN}}, 2},
      {"tab wraps",
       "",
       0x2,
       {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_TAB},
        {WM_KEYDOWN, VK_RETURN}},
       3},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The robot exists before MsgBox starts, so the box's own message loop runs it. The keys are
    // posted, so the box handles them after the robot returns.
    BoxRobot robot([&](HWND box) {
      for (const auto& [msg, key] : c.Keys) PostMessageA(box, msg, key, 0);
    });
    DWORD start = GetTickCount();
    EXPECT_EQ(MsgBox(1, "Press a key", "Keys", c.Buttons, 1, c.Flags, SafetyTimeoutMs),
              c.Result);
    // This holds only if the posted keys ended the box, not the 10 s safety timeout.
    EXPECT_LT(GetTickCount() - start, AnsweredWithinMs);
    EXPECT_TRUE(robot.Acted());
  }
}

TEST(MsgBoxWin32, EscapeDeclinesAConfirmation) {
  BoxRobot robot([](HWND box) { PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0); });
  DWORD start = GetTickCount();
  EXPECT_FALSE(ConfirmBox(1, "Go on?", "", "", 1, SafetyTimeoutMs));
  EXPECT_LT(GetTickCount() - start, AnsweredWithinMs);
}

TEST(MsgBoxWin32, ModeZeroShowsTheCaptionAsABoldHeading) {
  struct Case {
    std::string Caption;
    std::string Heading;
  } cases[] = {{"Attention", "ATTENTION"}, {"Disk Space", "Disk Space"}};
  for (const Case& c : cases) {
    std::string text, title;
    // Each flag starts at the opposite of the expected value, so a robot that never runs fails
    // both checks.
    bool headingBold = false, bodyBold = true;
    BoxRobot robot([&](HWND box) {
      HWND edit = TextControl(box);
      text = WindowText(edit);
      title = WindowText(box);
      LONG n = static_cast<LONG>(c.Heading.size());
      headingBold = IsBold(edit, 0, n);
      bodyBold = IsBold(edit, n + 4, n + 8);
      PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    AttentionBox(0, "Body<T>text", c.Caption, "", 1, SafetyTimeoutMs);
    // The caption "Attention" becomes an upper-case heading, and "Disk Space" stays as given. <T>
    // turns into a tab, and the heading is followed by a blank line.
    EXPECT_EQ(text, c.Heading + "\r\n\r\nBody\ttext\r\n");
    EXPECT_EQ(title, c.Caption);
    EXPECT_TRUE(headingBold) << c.Caption;
    EXPECT_FALSE(bodyBold) << c.Caption;
  }
}

TEST(MsgBoxWin32, LongSingleLineGivesA610PixelControlThatCountsWrappedRows) {
  std::string line;
  while (MeasureDefaultFont(line).Extent < 1300) line += "a long line of words ";
  const LineMetrics m = MeasureDefaultFont(line);
  // For example, an extent of 1310 gives 1310 / 600 + 1 = 3 rows.
  const int rows = m.Extent / 600 + 1;
  const int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);

  RECT control{}, window{};
  SIZE client{};
  BoxRobot robot([&](HWND box) {
    HWND edit = TextControl(box);
    control = RectInParent(edit, box);
    GetWindowRect(box, &window);
    client = ClientSize(box);
    ExpectTextFits(edit, m.Height);
    // WM_CLOSE is sent, not posted, so the box closes only after the robot has read everything.
    SendMessageA(box, WM_CLOSE, 0, 0);
  });
  MsgBox(1, line, "Wide", "", 1, 0, SafetyTimeoutMs);

  // Without the robot, the rectangles below would stay zero and the size checks would compare
  // against nothing real.
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(control.right - control.left, 610);
  const int h = rows * m.Height;  // the measured height before placement
  // With a 13-pixel row, three rows give h = 39, which is not below 39, so the vertical margin is
  // 32.
  const int marginY = h < 39 ? 45 : 32;
  EXPECT_EQ(window.right - window.left, 610 + 54 + 64 + 2 * frameX);
  EXPECT_EQ(window.bottom - window.top,
            h + 36 + 2 * marginY + 2 * frameY + GetSystemMetrics(SM_CYCAPTION));
  // The control is centred in the client area above a 36-pixel strip, and its bottom sits 39
  // pixels above the client bottom.
  EXPECT_EQ(control.top, (client.cy - 36 - h) / 2);
  EXPECT_EQ(control.bottom, client.cy - 39);
  EXPECT_EQ(control.left, (client.cx - 54 - 610) / 2 + 54);
}

TEST(MsgBoxWin32, BoldAndTabbedLinesAreNotWrapped) {
  const std::string words = "Bold words are wider than the measuring font says they are";
  struct Case {
    const char* Name;
    std::string Markup;
    // Each <P> starts a new line. The expected count equals the paragraph count, e.g. three <P>
    // give four lines, so any wrap adds a line and fails the case.
    int Lines;
  } cases[] = {
      {"bold line widened", "<B>" + words + "</B><P>" + words, 2},
      {"tabbed line measured at the tab stops",
       "Name<T>Size<T>Date<T>Version<T>State<P>a<T>b<T>c<T>d<T>e", 2},
      {"heading and text", "<B>Heading</B><P><P>" + words + "<P>", 4},
  };
  // Only the row height is used in the loop. Measuring words gives the pitch of the default font.
  const LineMetrics m = MeasureDefaultFont(words);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int lines = 0;
    BoxRobot robot([&](HWND box) {
      HWND edit = TextControl(box);
      lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
      ExpectTextFits(edit, m.Height);
      SendMessageA(box, WM_CLOSE, 0, 0);
    });
    MsgBox(1, c.Markup, "Lines", "", 1, 0, SafetyTimeoutMs);
    ASSERT_TRUE(robot.Acted());
    EXPECT_EQ(lines, c.Lines);
  }
}

TEST(MsgBoxWin32, HebrewCharsetGivesRightAlignedRightToLeftText) {
  struct Case {
    uint8_t Charset;
    bool RightToLeft;
  } cases[] = {{177, true}, {178, true}, {1, false}};
  for (const Case& c : cases) {
    LONG style = 0, exStyle = 0;
    WORD alignment = 0;
    BoxRobot robot([&](HWND box) {
      HWND edit = TextControl(box);
      style = GetWindowLongA(edit, GWL_STYLE);
      exStyle = GetWindowLongA(edit, GWL_EXSTYLE);
      PARAFORMAT pf{};
      pf.cbSize = sizeof pf;
      SendMessageA(edit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
      alignment = pf.wAlignment;
      SendMessageA(box, WM_CLOSE, 0, 0);
    });
    MsgBox(1, "shalom", "RTL", "", c.Charset, 0, SafetyTimeoutMs);
    EXPECT_EQ((style & ES_RIGHT) != 0, c.RightToLeft) << int(c.Charset);
    EXPECT_EQ((exStyle & WS_EX_RTLREADING) != 0, c.RightToLeft) << int(c.Charset);
    EXPECT_EQ(alignment == PFA_RIGHT, c.RightToLeft) << int(c.Charset);
  }
}

TEST(MsgBoxWin32, ButtonsSitRightToLeftWithTheDefaultFocused) {
  std::vector<std::string> captions;
  std::vector<RECT> rects;
  SIZE client{};
  HWND focused = nullptr, defaultButton = nullptr;
  std::vector<HWND> buttons;
  UINT closeState = 0;
  BoxRobot robot([&](HWND box) {
    buttons = Buttons(box);
    client = ClientSize(box);
    for (HWND b : buttons) {
      captions.push_back(WindowText(b));
      rects.push_back(RectInParent(b, box));
      // The low four style bits hold a button's type, which is BS_DEFPUSHBUTTON only on the
      // default button.
      if ((GetWindowLongA(b, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) defaultButton = b;
    }
    focused = GetFocus();
    closeState = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
    SendMessageA(box, WM_CLOSE, 0, 0);
  });
  // 0x103 is Yes/No/Cancel with the second button as default. Closing the box through WM_CLOSE
  // answers 0.
  EXPECT_EQ(MsgBox(2, "Three buttons", "Buttons", "", 1, 0x103, SafetyTimeoutMs), 0);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Yes", "&No", "&Cancel"}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rects[i].right - rects[i].left, 70);
    EXPECT_EQ(rects[i].bottom - rects[i].top, 23);
    EXPECT_EQ(rects[i].top, client.cy - 29);
    // The buttons abut at the right edge with a 10-pixel gap. For client.cx 400, their right edges
    // are 250, 320 and 390.
    EXPECT_EQ(rects[i].right, static_cast<LONG>(client.cx - 10 - 70 * (2 - i)));
  }
  EXPECT_EQ(focused, buttons[1]);
  EXPECT_EQ(defaultButton, buttons[1]);
  EXPECT_TRUE(closeState & MF_GRAYED);
}

TEST(MsgBoxWin32, OwnerIsDisabledWhileShownAndActiveAgainAfter) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                               200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(owner);
  // MsgBox is given no window, so activating this one first is what makes it the owner that the
  // checks expect.
  SetActiveWindow(owner);
  BOOL enabledDuring = TRUE;
  HWND boxOwner = nullptr;
  BoxRobot robot([&](HWND box) {
    enabledDuring = IsWindowEnabled(owner);
    boxOwner = GetWindow(box, GW_OWNER);
    // On an OK/Cancel box, the second button is Cancel, whose result is 2.
    SendMessageA(Buttons(box).at(1), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(MsgBox(1, "Owned", "Owner", "", 1, 0x1, SafetyTimeoutMs), 2);
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(boxOwner, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
}

TEST(MsgBoxWin32, AnswersQueryCancelAutoPlayWhileRegistered) {
  LRESULT answer = 0;
  // SetCancelAutoPlay(true) must come before CancelAutoPlayMessage is read, and it is switched off
  // afterwards so the other boxes do not answer.
  SetCancelAutoPlay(true);
  UINT message = CancelAutoPlayMessage();
  ASSERT_NE(message, 0u);
  BoxRobot robot([&](HWND box) {
    answer = SendMessageA(box, message, 0, 0);
    SendMessageA(box, WM_CLOSE, 0, 0);
  });
  MsgBox(1, "Insert the next disk", "Disk", "", 1, 0x1, SafetyTimeoutMs);
  SetCancelAutoPlay(false);
  // A nonzero answer to the shell's QueryCancelAutoPlay message cancels AutoPlay.
  EXPECT_EQ(answer, 1);
}

TEST(MsgBoxWin32, WrappersFillInCaptionButtonsAndIcon) {
  struct Case {
    const char* Name;
    std::function<bool()> Show;
    std::string Title;
    std::vector<std::string> Buttons;
    bool Answer;
  };
  const std::vector<Case> cases = {
      {"error", [] { ErrorBox(1, "Failed", "", "", 1); return true; }, "Error", {"&OK"}, true},
      {"attention", [] { AttentionBox(1, "Note", "", "", 1, 0); return true; }, "Attention",
       {"&OK"}, true},
      {"confirm", [] { return ConfirmBox(1, "Sure?", "", "", 1, 0); }, "Confirm",
       {"&Yes", "&No"}, true},
      {"confirm ok", [] { return ConfirmOkBox(1, "Sure?", "", "", 1); }, "Confirm",
       {"&OK", "&Cancel"}, true},
      {"own caption and list",
       [] { return ConfirmBox(1, "Sure?", "Mine", "|A|B|&Si|&No|", 1, 0); }, "Mine",
       {"&Si", "&No"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string title;
    std::vector<std::string> captions;
    BoxRobot robot([&](HWND box) {
      title = WindowText(box);
      for (HWND b : Buttons(box)) captions.push_back(WindowText(b));
      PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);  // the first button has the focus
    });
    EXPECT_EQ(c.Show(), c.Answer);
    EXPECT_EQ(title, c.Title);
    EXPECT_EQ(captions, c.Buttons);
  }
}

TEST(MsgBoxWin32, FontSettingsApplyToTheTextAndSizeZeroKeepsTheSize) {
  const int ppi = ScreenPixelsPerInch();
  struct Case {
    std::string Face;
    int Size;
    std::string ExpectFace;
    int ExpectPoints;
  } cases[] = {{"Arial", 0, "Arial", 8},
               {"Courier New", 12, "Courier New", 12},
               {"", 0, "Courier New", 12},
               {"Tahoma", 8, "Tahoma", 8}};  // back to the defaults for the other tests
  for (const Case& c : cases) {
    SetMsgBoxFont(c.Face, c.Size, 1);
    CHARFORMATA text{};
    text.cbSize = sizeof text;
    LOGFONTA button{};
    BoxRobot robot([&](HWND box) {
      SendMessageA(TextControl(box), EM_GETCHARFORMAT, SCF_DEFAULT,
                   reinterpret_cast<LPARAM>(&text));
      HFONT f = reinterpret_cast<HFONT>(SendMessageA(Buttons(box).at(0), WM_GETFONT, 0, 0));
      GetObjectA(f, sizeof button, &button);
      SendMessageA(box, WM_CLOSE, 0, 0);
    });
    MsgBox(1, "Font", "Font", "", 1, 0, SafetyTimeoutMs);
    const int pixels = MulDiv(c.ExpectPoints, ppi, 72);
    EXPECT_STREQ(text.szFaceName, c.ExpectFace.c_str());
    // Rich edit heights are in twips. For 12 points at 96 ppi, pixels = 16, which gives 16 × 1440
    // / 96 = 240.
    EXPECT_EQ(text.yHeight, MulDiv(pixels, 1440, ppi)) << c.Face;  // twips
    EXPECT_EQ(button.lfHeight, -pixels) << c.Face;
    EXPECT_STREQ(button.lfFaceName, c.ExpectFace.c_str());
  }
}

// Not run by default: puts up boxes for a few seconds each so that a screenshot can be taken.
TEST(MsgBoxWin32, DISABLED_ShowcaseForScreenshots) {
  const char* text =
      "The setup needs <B>124 MB</B> on drive C: but only <b>80 MB</B> are free.<P><P>"
      "Required:<T>124 MB<P>Available:<T>80 MB<P><P>Do you want to choose another drive?";
  // 0x134 adds the exclamation icon and the second button as default to Yes/No. Each box ends
  // after 4000 ms on its own.
  MsgBox(0, text, "Attention", "", 1, 0x134, 4000);
  MsgBox(1, "Name<T>Size<T>Date<T>Version<T>State<P>a<T>b<T>c<T>d<T>e", "Tabs", "", 1, 0, 4000);
  // 177 selects the right-to-left layout. 0x41 is OK/Cancel with the information icon.
  MsgBox(1, "Right-to-left text with a <B>bold</B> word.<P>Second line.", "RTL", "", 177, 0x41,
         4000);
}

}  // namespace
