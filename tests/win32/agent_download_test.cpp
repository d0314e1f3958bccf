// DownloadFileAU from a local folder into a scratch agent folder: the three kinds, stale
// destinations, foreign tokens, refused names, the status line and the visible window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_au_win32.h"
#include "agent/download_folder_win32.h"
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
  // Updates and inform files go to a download folder made new for each call, as a cycle's.
  bool Download(const std::string& name, TDownloadKind kind,
                const std::string& location = "unused") {
    error_ = "?";
    if (kind != dkUpdate && kind != dkInform) return DownloadFileAU(location, name, kind, error_);
    std::string error;
    EXPECT_TRUE(folder_.Create(error)) << error;
    result_ = DownloadFileAU(location, name, kind, folder_.FileFor(kind), error_);
    return result_ == TFetchResult::Fetched;
  }
  std::string Fetched(TDownloadKind kind) { return folder_.FileFor(kind); }
  void TearDown() override {
    folder_.Remove();
    AgentTest::TearDown();
  }
  std::string error_;
  TDownloadFolder folder_;
  TFetchResult result_ = TFetchResult::Failed;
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
  EXPECT_TRUE(ReadBytes(Fetched(dkUpdate)) == update);
  EXPECT_FALSE(Exists("Update.exe"));
  EXPECT_FALSE(FileExists(agentDir_ + "..\\Update.exe"));
}

// The offered name is only asked for: a file of that name beside the agent (the product's, say)
// is neither used nor deleted, whatever the download gives.
TEST_F(DownloadAUWin32, FileOfTheOfferedNameBesideTheAgentIsLeftAlone) {
  struct Case {
    const char* name;
    std::string source;
    bool fetched;
  } cases[] = {{"empty source", "", false},
               {"foreign source", UpdatePackage("someone-else"), false},
               {"our update", UpdatePackage(agent_download::Identity), true}};
  const std::string product = "the product's own Update.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(agentDir_ + "Update.exe", product));
    ASSERT_TRUE(WriteBytes(agentDir_ + "Update.exe.1234", product));
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", c.source));
    BoxAnswerer boxes;
    EXPECT_EQ(Download("Update.exe", dkUpdate), c.fetched) << error_;
    EXPECT_EQ(ReadBytes(agentDir_ + "Update.exe"), product);
    EXPECT_EQ(ReadBytes(agentDir_ + "Update.exe.1234"), product);
  }
}

// A copy from a CD or a read-only share carries the read-only mark; ours does not, so that it
// and its folder can go once the cycle ends.
TEST_F(DownloadAUWin32, ReadOnlyLocalUpdateIsCopiedWritable) {
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  ASSERT_TRUE(SetFileAttributesA((sourceDir_ + "Update.exe").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(Download("Update.exe", dkUpdate)) << error_;
  DWORD attributes = GetFileAttributesA(Fetched(dkUpdate).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  folder_.Remove();
  EXPECT_FALSE(DirectoryExists(DownloadFolderPath()));
  // The source stays as it was.
  EXPECT_NE(GetFileAttributesA((sourceDir_ + "Update.exe").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA((sourceDir_ + "Update.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The agent's own location is on the web: an information file cannot send it to a folder or a
// share, which it would read (and log on to) with the agent's rights.
TEST_F(DownloadAUWin32, OfferedFolderLocationIsRefusedForAWebAgent) {
  AgentState().testMode = false;
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  for (const std::string& location : {sourceDir_, std::string("\\\\127.0.0.1\\share")}) {
    SCOPED_TRACE(location);
    EXPECT_FALSE(Download("Update.exe", dkUpdate, location));
    EXPECT_EQ(result_, TFetchResult::Rejected);
    EXPECT_NE(error_.find("not a web address"), std::string::npos) << error_;
    EXPECT_FALSE(FileExists(Fetched(dkUpdate)));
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
    EXPECT_EQ(result_, TFetchResult::Rejected);
    EXPECT_FALSE(FileExists(Fetched(c.kind)));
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
    EXPECT_EQ(ReadBytes(Fetched(dkInform)), text);
  }
}

// An offered name of one of the agent's own files is fetched into the download folder like any
// other: the agent and its settings stay as they are. Names that are no file name are refused.
TEST_F(DownloadAUWin32, OwnFileNamesNeverReachTheAgentsFiles) {
  const std::string agent = ReadBytes(agentDir_ + agent_download::AgentName);
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nVersionOriginal=1\n"));
  const std::string settings = ReadBytes(agentDir_ + agent_download::SettingsName);
  const std::string update = UpdatePackage(agent_download::Identity);
  for (const char* name : {"ProductAgent.exe", "..\\X_ProductAgent.exe", "product.original"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBytes(sourceDir_ + ExtractFileName(name), update));
    EXPECT_TRUE(Download(name, dkUpdate)) << error_;
    EXPECT_EQ(ReadBytes(Fetched(dkUpdate)), update);
  }
  for (const char* name : {"*", "..", "nul.exe"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Download(name, dkUpdate));
    EXPECT_NE(error_.find("Invalid file name"), std::string::npos) << error_;
  }
  EXPECT_EQ(ReadBytes(agentDir_ + agent_download::AgentName), agent);
  EXPECT_EQ(ReadBytes(agentDir_ + agent_download::SettingsName), settings);
  EXPECT_FALSE(Exists("X_ProductAgent.exe"));
}

TEST_F(DownloadAUWin32, UnknownKindsFetchNothing) {
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  for (int kind : {0, 5, -1}) {
    EXPECT_FALSE(Download("Update.exe", static_cast<TDownloadKind>(kind)));
    EXPECT_EQ(error_, "Unknown download kind " + std::to_string(kind));
  }
  EXPECT_FALSE(Exists("Update.exe"));
}

TEST_F(DownloadAUWin32, NothingToFetchInTestModeIsAQuietFailure) {
  ASSERT_TRUE(WriteBytes(agentDir_ + "Update.exe", UpdatePackage(agent_download::Identity)));
  EXPECT_FALSE(Download("Update.exe", dkUpdate));
  EXPECT_EQ(error_, "");
  EXPECT_EQ(result_, TFetchResult::Failed);  // worth another try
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
