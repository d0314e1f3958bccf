// PerformAutoInform on a scratch agent: the inform file comes from the source folder (test
// mode), the window is handled by a robot, and links go to a recorder, never to a browser.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent_settings_win32.h"
#include "agent/inform_cycle_win32.h"
#include "agent_cycle_fixture.h"
#include "inform_robot.h"
#include "package/package_writer.h"
#include "util/files_win32.h"
#include "util/text.h"

namespace {

using agent_cycle::BoxScript;
using agent_cycle::CycleTest;
using inform_test::InformRobot;
using inform_test::LinkRecorder;
using window_robot::FirstButton;
using window_robot::TextControl;
using window_robot::WindowText;
using Strings = std::vector<std::string>;

std::string InformText(const std::string& identity, const std::string& body) {
  return "Inform|" + EncodeToken(identity, [] { return 0x1357u; }) + "|x|y|" + body;
}

// What the robot saw of the inform window.
struct TSeen {
  std::string title, text, button;
  RECT window{};
};

TSeen Look(HWND window) {
  TSeen seen;
  seen.title = WindowText(window);
  seen.text = WindowText(TextControl(window));
  HWND button = FirstButton(window);
  if (button) seen.button = WindowText(button);
  GetWindowRect(window, &seen.window);
  return seen;
}

class InformCycleWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    Settings("[AutoUpdate]\ns34=News of Acme\ns35=Get it\n");
  }
  // The inform file in the source folder and an information file that asks for it.
  void Offer(const std::string& informText, const std::string& link,
             const std::string& extra = "") {
    ASSERT_TRUE(agent_download::WriteBytes(sourceDir_ + "News.txt", informText));
    Info("[General]\nAutoInform=1\n[AutoInform]\nNameOfInformFile=News.txt\nDownloadURL_INFORM=" +
         link + "\n" + extra);
  }
  LinkRecorder recorder_;
};

TEST_F(InformCycleWin32, BodyWithLinkShowsTheWindowWhoseButtonOpensTheLink) {
  Offer(InformText(agent_download::Identity, "Version 7 is out."),
        " https://example.com/acme?v=7 ", "AutoInformW=420\nAutoInformH=300\n");
  TSeen seen;
  InformRobot robot([&](HWND window) {
    seen = Look(window);
    SendMessageA(FirstButton(window), BM_CLICK, 0, 0);
  });
  EXPECT_TRUE(PerformAutoInform());
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(seen.title, "News of Acme");
  EXPECT_EQ(seen.button, "Get it");
  EXPECT_EQ(seen.text, "Version 7 is out.");
  EXPECT_EQ(seen.window.right - seen.window.left, 420);
  EXPECT_EQ(seen.window.bottom - seen.window.top, 300);
  EXPECT_EQ(recorder_.Links(1), Strings{"https://example.com/acme?v=7"});
  EXPECT_EQ(Original::VersionAnnounced(), 7);
  EXPECT_EQ(Original::VersionOriginal(), 5);  // only an installed update raises it
  EXPECT_EQ(HostNotes(), (Strings{"41,1", "41,2"}));
}

TEST_F(InformCycleWin32, BodyWithoutLinkShowsTheWindowWithoutAButtonAtItsDefaultSize) {
  // A scrambled inform file reads the same.
  Offer(Scramble(InformText(agent_download::Identity, "Plain news"), true, false), "");
  TSeen seen;
  InformRobot robot([&](HWND window) {
    seen = Look(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(PerformAutoInform());
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(seen.text, "Plain news");
  EXPECT_EQ(seen.button, "");
  EXPECT_EQ(seen.window.right - seen.window.left, 360);
  EXPECT_EQ(seen.window.bottom - seen.window.top, 360);
  EXPECT_EQ(Original::VersionAnnounced(), 7);
  EXPECT_EQ(Original::VersionOriginal(), 5);  // only an installed update raises it
}

TEST_F(InformCycleWin32, LinkWithoutBodyIsOpenedWithoutAWindow) {
  Offer(InformText(agent_download::Identity, ""), "HTTP://EXAMPLE.COM/Acme");
  InformRobot robot([](HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(PerformAutoInform());
  EXPECT_FALSE(robot.Acted());
  EXPECT_EQ(recorder_.Links(1), Strings{"HTTP://EXAMPLE.COM/Acme"});
  EXPECT_EQ(Original::VersionAnnounced(), 7);
  EXPECT_EQ(Original::VersionOriginal(), 5);  // only an installed update raises it
}

// The link comes from a downloaded file: only a web page is handed to the shell.
TEST_F(InformCycleWin32, LinksThatAreNotWebPagesCountAsNoLink) {
  // Were such a link handed to the shell, the fake engine would start and record itself.
  SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", recorder_.File().c_str());
  const std::string program = ExeDir(true) + "fake_engine.exe";
  const std::string links[] = {program, "file:///" + program, "\\\\127.0.0.1\\share\\x.exe",
                               "ftp://example.com/x"};
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    Offer(InformText(agent_download::Identity, ""), link);
    EXPECT_FALSE(PerformAutoInform());
    EXPECT_EQ(Original::VersionOriginal(), 5);
  }
  // With a body the page is shown all the same, without a button.
  Offer(InformText(agent_download::Identity, "Text"), links[0]);
  TSeen seen;
  InformRobot robot([&](HWND window) {
    seen = Look(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(PerformAutoInform());
  EXPECT_TRUE(robot.Acted());
  EXPECT_EQ(seen.text, "Text");
  EXPECT_EQ(seen.button, "");
  SetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", nullptr);
  EXPECT_FALSE(FileExists(recorder_.File()));
}

TEST_F(InformCycleWin32, NothingToShowOrNotOursRecordsNothing) {
  struct Case {
    const char* name;
    std::string inform;
    std::string informName;
    Strings notes;
    size_t boxes;  // the download's "Bad Secret Token!" notice
  } cases[] = {
      {"neither body nor link", InformText(agent_download::Identity, ""), "News.txt",
       {"41,1", "41,2"}, 0},
      {"another product's token", InformText("someone-else", "Hi"), "News.txt",
       {"41,1", "41,2"}, 1},
      {"no inform file name", InformText(agent_download::Identity, "Hi"), "", {}, 0},
      {"no file name", InformText(agent_download::Identity, "Hi"), "..\\*.txt", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(agent_download::WriteBytes(sourceDir_ + "News.txt", c.inform));
    Info("[General]\nAutoInform=1\n[AutoInform]\nNameOfInformFile=" + c.informName + "\n");
    HostNotes();
    const size_t notesBefore = HostNotes().size();
    BoxScript boxes({agent_cycle::Escape()});
    InformRobot robot([](HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(PerformAutoInform());
    EXPECT_FALSE(robot.Acted());
    EXPECT_EQ(boxes.Boxes().size(), c.boxes);
    const Strings notes = HostNotes();
    EXPECT_EQ(Strings(notes.begin() + notesBefore, notes.end()), c.notes);
    EXPECT_EQ(Original::VersionOriginal(), 5);
    EXPECT_EQ(Original::VersionAnnounced(), 0);
    EXPECT_TRUE(FileExists(OriginalFilePath()));
  }
}

// A window that the agent's own quit request ended was not read: nothing is recorded, and the
// cycle asks to be tried again.
TEST_F(InformCycleWin32, WindowEndedByAQuitRequestIsNotRecorded) {
  Offer(InformText(agent_download::Identity, "Version 7 is out."), "");
  InformRobot robot([](HWND) { PostQuitMessage(0); });
  TCycleEnd end = TCycleEnd::Ended;
  EXPECT_FALSE(PerformAutoInform(end));
  ASSERT_TRUE(robot.Acted());
  EXPECT_EQ(end, TCycleEnd::Retry);
  EXPECT_EQ(Original::VersionAnnounced(), 0);
  MSG quit{};
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
