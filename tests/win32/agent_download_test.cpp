// DownloadFileAU from a local folder into a scratch agent folder: the three kinds, stale
// destinations, foreign tokens, refused names, the status line and the visible window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
#include "agent_download_fixture.h"
#include "inet/http_client_win32.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/program_package_win32.h"
#include "util/files_win32.h"
#include "util/text.h"

namespace {

using agent_download::AgentTest;
using agent_download::BoxAnswerer;
using agent_download::ReadBytes;
using agent_download::UpdatePackage;
using agent_download::WriteBytes;

class DownloadAUWin32 : public AgentTest {
protected:
  bool Exists(const std::string& name) { return FileExists(agentDir_ + name); }
  bool Download(const std::string& name, TDownloadKind kind) {
    error_ = "?";
    return DownloadFileAU("unused", name, kind, error_);
  }
  std::string error_;
};

std::string InformText(const std::string& identity, const std::string& body) {
  return "Inform|" + EncodeToken(identity, [] { return 0x1357u; }) + "|x|y|" + body;
}

TEST_F(DownloadAUWin32, InfoFileIsCopiedAndAMissingOneLeavesAnEmptyFile) {
  const std::string info = "[NewSetup]\r\nVersionNew=3\r\n";
  ASSERT_TRUE(WriteBytes(sourceDir_ + agent_download::InfoName, info));
  EXPECT_TRUE(Download(agent_download::InfoName, dkInfo));
  EXPECT_EQ(error_, "");
  EXPECT_EQ(ReadBytes(agentDir_ + agent_download::InfoName), info);

  DeleteFileA((sourceDir_ + agent_download::InfoName).c_str());
  EXPECT_FALSE(Download(agent_download::InfoName, dkInfo));
  EXPECT_EQ(error_, "");
  EXPECT_TRUE(Exists(agent_download::InfoName));
  EXPECT_EQ(ReadBytes(agentDir_ + agent_download::InfoName), "");
}

TEST_F(DownloadAUWin32, InfoFileThatIsAnErrorPageFails) {
  ASSERT_TRUE(WriteBytes(sourceDir_ + agent_download::InfoName,
                         "<html><head><title>Not here</title></head></html>"));
  EXPECT_FALSE(Download(agent_download::InfoName, dkInfo));
  EXPECT_NE(error_.find("404 File Not Found"), std::string::npos) << error_;
}

TEST_F(DownloadAUWin32, OversizedInfoFileIsNotRead) {
  std::string big(16u * 1024 * 1024 + 1, 'i');
  ASSERT_TRUE(WriteBytes(sourceDir_ + agent_download::InfoName, big));
  EXPECT_FALSE(Download(agent_download::InfoName, dkInfo));
  EXPECT_NE(error_.find("larger than"), std::string::npos) << error_;
  EXPECT_EQ(FileSize64(agentDir_ + agent_download::InfoName), 0u);
}

TEST_F(DownloadAUWin32, UpdateWithOurTokenIsCopiedWhole) {
  // Larger than anything the agent reads into memory: the copy goes file to file.
  std::string update = UpdatePackage(agent_download::Identity, 17u * 1024 * 1024);
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", update));
  EXPECT_TRUE(Download("..\\Update.exe", dkUpdate));
  EXPECT_EQ(error_, "");
  EXPECT_TRUE(ReadBytes(agentDir_ + "Update.exe") == update);
  EXPECT_FALSE(FileExists(agentDir_ + "..\\Update.exe"));
}

TEST_F(DownloadAUWin32, StaleDestinationIsRemovedFirst) {
  struct Case {
    const char* name;
    bool sourceEmpty;
  } cases[] = {{"empty source", true}, {"foreign source", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(agentDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe",
                           c.sourceEmpty ? std::string() : UpdatePackage("someone-else")));
    BoxAnswerer boxes;
    EXPECT_FALSE(Download("Update.exe", dkUpdate));
    EXPECT_NE(error_, "");
    EXPECT_FALSE(Exists("Update.exe"));
  }
}

TEST_F(DownloadAUWin32, ForeignTokenDeletesTheFileAndSaysSo) {
  struct Case {
    const char* name;
    std::string file;
    std::string content;
    TDownloadKind kind;
  } cases[] = {
      {"update of another product", "Update.exe", UpdatePackage("someone-else"), dkUpdate},
      {"update without a package", "Update.exe", std::string(4000, 'z'), dkUpdate},
      {"inform of another product", "News.txt", InformText("someone-else", "Hi"), dkInform},
      {"inform without a token", "News.txt", "Inform||x|y|Hi", dkInform},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(sourceDir_ + c.file, c.content));
    BoxAnswerer boxes;
    EXPECT_FALSE(Download(c.file, c.kind));
    EXPECT_EQ(error_, "Bad Secret Token!");
    EXPECT_FALSE(Exists(c.file));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Bad Secret Token!"), std::string::npos);
  }
}

// Two packages whose tokens both decode to nothing name no product: they are not a pair.
TEST_F(DownloadAUWin32, TokensThatDecodeToNothingNeverMatch) {
  std::string update = agentDir_ + "Update.exe";
  std::string inform = agentDir_ + "News.txt";
  ASSERT_TRUE(WriteBytes(update, UpdatePackage(agent_download::Identity)));
  ASSERT_TRUE(WriteBytes(inform, InformText(agent_download::Identity, "Hi")));
  EXPECT_TRUE(TokenMatches(update, dkUpdate));
  EXPECT_TRUE(TokenMatches(inform, dkInform));
  EXPECT_FALSE(TokenMatches(update, dkInfo));

  std::string empty = agent_download::EmptyDecodingToken();
  ASSERT_EQ(DecodeToken(empty), "");
  std::string agent = agentDir_ + agent_download::AgentName;
  FreeProgramPackage();
  ASSERT_TRUE(WriteBytes(agent, agent_download::SetupWithToken(empty)));
  OpenProgramPackage(agent);
  ASSERT_TRUE(WriteBytes(update, agent_download::SetupWithToken(empty)));
  ASSERT_TRUE(WriteBytes(inform, "Inform|" + empty + "|x|y|Hi"));
  ASSERT_TRUE(WriteBytes(agentDir_ + "Plain.txt", "Inform||x|y|Hi"));
  EXPECT_FALSE(TokenMatches(update, dkUpdate));
  EXPECT_FALSE(TokenMatches(inform, dkInform));
  EXPECT_FALSE(TokenMatches(agentDir_ + "Plain.txt", dkInform));
}

TEST_F(DownloadAUWin32, InformWithOurTokenPassesPlainOrScrambled) {
  std::string plain = InformText(agent_download::Identity, "<B>News</B>");
  for (const std::string& text : {plain, Scramble(plain, true, false)}) {
    ASSERT_TRUE(WriteBytes(sourceDir_ + "News.txt", text));
    EXPECT_TRUE(Download("News.txt", dkInform));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadBytes(agentDir_ + "News.txt"), text);
  }
}

TEST_F(DownloadAUWin32, OwnFilesAreNeverDownloadTargets) {
  std::string agent = ReadBytes(agentDir_ + agent_download::AgentName);
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nVersionOriginal=1\n"));
  for (const char* name : {"ProductAgent.exe", "..\\X_ProductAgent.exe", "product.original",
                           "Product", "*", ".."}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(
        WriteBytes(sourceDir_ + "ProductAgent.exe", UpdatePackage(agent_download::Identity)));
    EXPECT_FALSE(Download(name, dkUpdate));
    EXPECT_NE(error_.find("Invalid file name"), std::string::npos) << error_;
  }
  EXPECT_EQ(ReadBytes(agentDir_ + agent_download::AgentName), agent);
  EXPECT_TRUE(Exists(agent_download::SettingsName));
}

TEST_F(DownloadAUWin32, UnknownKindsFetchNothing) {
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  for (int kind : {0, 4, -1}) {
    EXPECT_FALSE(Download("Update.exe", static_cast<TDownloadKind>(kind)));
    EXPECT_EQ(error_, "Unknown download kind " + std::to_string(kind));
  }
  EXPECT_FALSE(Exists("Update.exe"));
}

TEST_F(DownloadAUWin32, NothingToFetchInTestModeIsAQuietFailure) {
  ASSERT_TRUE(WriteBytes(agentDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  EXPECT_FALSE(Download("Update.exe", dkUpdate));
  EXPECT_EQ(error_, "");
}

// A window with the parts the status window hands over: a text line and a progress bar.
class AgentWindowParts {
public:
  AgentWindowParts() {
    InitCommonControls();
    window_ = CreateWindowExA(0, "STATIC", "agent", WS_OVERLAPPED, 0, 0, 300, 100, nullptr,
                              nullptr, nullptr, nullptr);
    line_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 18, window_,
                            nullptr, nullptr, nullptr);
    bar_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 20, 280, 13,
                           window_, nullptr, nullptr, nullptr);
    SetAgentWindow({window_, line_, bar_});
  }
  ~AgentWindowParts() {
    SetAgentWindow({});
    DestroyWindow(window_);
  }
  std::string Line() const {
    char text[256] = {};
    GetWindowTextA(line_, text, sizeof text);
    return text;
  }
  HWND window_, line_, bar_;
};

TEST_F(DownloadAUWin32, StatusLineNamesTheKind) {
  AgentWindowParts parts;
  ASSERT_TRUE(WriteSettings("[AutoUpdate]\ns33=Fetching the news...\n"));
  struct Case {
    TDownloadKind kind;
    const char* line;
  } cases[] = {{dkInfo, "Downloading INFO File..."},
               {dkUpdate, "Downloading UPDATE File..."},
               {dkInform, "Fetching the news..."}};
  for (const Case& c : cases) {
    Download("Missing.txt", c.kind);
    EXPECT_EQ(parts.Line(), c.line);
    EXPECT_FALSE(IsWindowVisible(parts.window_));
  }
}

// With a download confirmation the update is fetched in view: the bar runs, the window hides
// again, and a failure is told with the source and the folder's notice.
TEST_F(DownloadAUWin32, ConfirmedUpdateIsFetchedInView) {
  AgentWindowParts parts;
  ASSERT_TRUE(WriteInfo("[NewSetup]\nRequestConfirmationBeforeDownload=1\n"));
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  DWORD start = GetTickCount();
  EXPECT_TRUE(Download("Update.exe", dkUpdate));
  EXPECT_GE(GetTickCount() - start, 2500u);
  EXPECT_FALSE(IsWindowVisible(parts.window_));
  EXPECT_EQ(SendMessageA(parts.bar_, PBM_GETPOS, 0, 0), 0);

  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", ""));
  SetDownloadAborted(true);  // left from an earlier transfer: this failure is no abort
  BoxAnswerer boxes;
  EXPECT_FALSE(Download("Update.exe", dkUpdate));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  // The test location ends in a backslash and the source adds one.
  EXPECT_NE(boxes.Texts()[0].find("source\\\\Update.exe"), std::string::npos)
      << boxes.Texts()[0];
  EXPECT_NE(boxes.Texts()[0].find("File not Found!"), std::string::npos) << boxes.Texts()[0];
}

// Around a web transfer the status window gets half a second on each side to paint, but only
// when it is on screen (shown, or about to be shown by a manual check's transfer); a hidden
// probe is not held up. Nothing listens on the port, so the transfer fails at once and the
// time taken is the pauses'.
TEST_F(DownloadAUWin32, WebTransferPausesOnlyForAWindowOnScreen) {
  AgentWindowParts parts;
  AgentState().testMode = false;
  struct Case {
    bool shown;
    int manualMode;
    DWORD least, most;
  } cases[] = {{false, 0, 0, 900}, {true, 0, 1000, 10000}, {false, 1, 1000, 10000}};
  for (const Case& c : cases) {
    ShowWindow(parts.window_, c.shown ? SW_SHOWNA : SW_HIDE);
    AgentState().manualMode = c.manualMode;
    DWORD start = GetTickCount();
    EXPECT_FALSE(DownloadFileAU("http://127.0.0.1:9", agent_download::InfoName, dkInfo, error_));
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, c.least) << "shown " << c.shown << ", manual mode " << c.manualMode;
    EXPECT_LT(took, c.most) << "shown " << c.shown << ", manual mode " << c.manualMode;
    EXPECT_NE(error_.find("127.0.0.1:9"), std::string::npos) << error_;
  }
}

}  // namespace
