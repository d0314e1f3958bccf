// The builder's agent files read back by the agent's own readers, explain's verdict per stage
// of the chain, and the refusals of what the agent would refuse or misread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "agent/agent_files.h"
#include "agent/eligibility.h"
#include "agent/inform_text.h"
#include "pack_cli.h"
#include "pack_run_util.h"
#include "pack_test_util.h"
#include "util/ini_text.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

// Eight override bytes, each 255, given to every TInfoSettings read below, so that the values
// checked are those of the written information file.
const TOverrideFlags Unset = {255, 255, 255, 255, 255, 255, 255, 255};

// Each test gets a fresh temporary folder holding a fake stub, a one-file payload and three
// builds: the agent's setup, an update of the same identity and a setup of another identity, which
// the pairing checks below rely on.
class AgentPublish : public ::testing::Test {
protected:
  void SetUp() override {
    // A random number in the folder name keeps parallel runs apart; TearDown removes the whole
    // folder again.
    dir = fs::temp_directory_path() /
          ("ondrix_publish_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir / "payload");
    WriteAll(dir / "stub.exe", FakeStub(2048));
    WriteAll(dir / "payload" / "App.exe", "app");
    // The --info-file name given here is why the settings command, given only the folder as
    // output, writes Product.original.
    Build("Setup100.exe", "ACME-1", {"--create-agent", "--agent-name", "Agent.exe",
                                     "--update-url", "http://example.com/u", "--info-file",
                                     "Product.info"});
    Build("Setup101.exe", "ACME-1", {});
    Build("Other.exe", "OTHER-9", {});
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string P(const std::string& name) const { return (dir / name).string(); }

  void Build(const std::string& name, const std::string& identity,
             std::vector<std::string> extra) {
    std::vector<std::string> args = {"build", "--stub", P("stub.exe"), "-o", P(name),
                                     "--launch", "App.exe*", "--identity", identity, "--quiet",
                                     P("payload")};
    args.insert(args.end(), extra.begin(), extra.end());
    // An ASSERT in a helper returns only from Build, so SetUp carries on after a failed build with
    // the failure recorded.
    ASSERT_EQ(Run(args).status, 0) << name;
  }

  RunResult Run(const std::vector<std::string>& args) { return RunPack(args); }

  // The usual offer; an option in `extra` replaces its usual value.
  std::vector<std::string> InfoArgs(std::vector<std::string> extra) {
    // An option is added only when `extra` does not already name it, and `extra` follows, so
    // InfoArgs({"--update", P("Other.exe")}) gives one --update, pointing at Other.exe.
    const std::vector<std::pair<std::string, std::string>> usual = {
        {"--agent-setup", P("Setup100.exe")},
        {"--update", P("Setup101.exe")},
        {"--location", "https://example.com/u"},
        {"--version", "101"}};
    // The output is always Product.info in the test folder, which the refusal tests expect not to
    // exist afterwards.
    std::vector<std::string> args = {"info", "-o", P("Product.info")};
    for (const auto& [option, value] : usual)
      if (std::find(extra.begin(), extra.end(), option) == extra.end())
        args.insert(args.end(), {option, value});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  fs::path dir;
};

// Section and key names match without regard to case, blanks around a value are trimmed, one pair
// of double quotes is stripped, lines without '=' are skipped, LF-only lines are read, and a
// repeated section is ignored after its first appearance.
TEST(IniText, ReadsAsThePrivateProfileCallsDo) {
  TIniText ini(
      "; comment\r\n[Main]\r\n Key = value \r\nQuoted=\"a b\"\r\nOne='x\r\nno equals\r\n"
      "[main]\r\nKey=second section\r\nOther=only here\r\n[Next]\nkey=lf only\n");
  EXPECT_EQ(ini.Read("MAIN", "key", "d"), "value");
  EXPECT_EQ(ini.Read("Main", "Quoted", "d"), "a b");
  // A single quote with no partner is kept as part of the value.
  EXPECT_EQ(ini.Read("Main", "One", "d"), "'x");
  EXPECT_EQ(ini.Read("Main", "Other", "d"), "d") << "only the first section of a name counts";
  EXPECT_EQ(ini.Read("Next", "KEY", "d"), "lf only");
  EXPECT_EQ(ini.Read("Missing", "Key", "d"), "d");
}

TEST_F(AgentPublish, SettingsComeBackThroughTheAgentsReader) {
  // The texts are given as UTF-8, in the input file and on the command line, and come back as
  // single-byte text in the code page named below.
  WriteAll(dir / "in.ini", "[MsgBox]\nFontName=Arial\n[AutoUpdate]\ns34=Новая версия\n");
  RunResult r = Run({"settings", "-o", dir.string(), "--agent-setup", P("Setup100.exe"),
                     "--input", P("in.ini"), "--version", "100", "--probe-interval", "-1",
                     "--reask-interval", "86400", "--program-name", "Продукт", "--target-dir",
                     "C:\\Программы\\Acme", "--charset", "204", "--font-size", "10",
                     "--startup-link", "C:\\s.lnk", "--text", "s16=Готово"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The agent reads the settings under its information file's name.
  TIniText ini(ReadAll(dir / "Product.original"));
  // Every getter below reads the file the settings command wrote.
  TOriginalSettings s(ini);
  EXPECT_EQ(s.VersionOriginal(), 100);
  // A negative interval is kept as written, not clamped to zero.
  EXPECT_EQ(s.ProbeSecondsInterval(), -1);
  EXPECT_EQ(s.ReAskSecondsInterval(), 86400);
  EXPECT_EQ(s.ProgramName(), "\xCF\xF0\xEE\xE4\xF3\xEA\xF2");  // code page 1251
  EXPECT_EQ(s.TargetDir(), "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\Acme");
  EXPECT_EQ(s.CharSet(), 204);
  EXPECT_EQ(s.FontName(), "Arial");
  EXPECT_EQ(s.FontSize(), 10);
  EXPECT_EQ(s.StartUpLink(), "C:\\s.lnk");
  EXPECT_EQ(s.AutoUpdateText("s34"), "\xCD\xEE\xE2\xE0\xFF \xE2\xE5\xF0\xF1\xE8\xFF");
  EXPECT_EQ(s.AutoUpdateText("s16"), "\xC3\xEE\xF2\xEE\xE2\xEE");
  // s11 and s35 are set neither in the input nor by --text: the first gets the builder's wording,
  // the second keeps the agent's default.
  EXPECT_FALSE(s.AutoUpdateText("s11").empty()) << "the builder's own wording";
  EXPECT_EQ(s.AutoUpdateText("s35"), "Download") << "the agent's default stays";
  // No stamp option was given, so the stamp reads 0.
  EXPECT_EQ(s.Stamp(), 0);
}

TEST_F(AgentPublish, SettingsRefuseWhatTheAgentWouldMisread) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  // Version is not a key of [OriginalSetup], and the error must cite its line and name.
  WriteAll(dir / "bad.ini", "[OriginalSetup]\nVersionOriginal=1\nVersion=2\n");
  // Blanks around a value are trimmed by the reader, as the IniText test shows, so "s11= x" would
  // come back as "x". 4294967297 is 2^32 + 1.
  const std::vector<Case> cases = {
      {"unknown key in the input", {"--input", P("bad.ini")}, "line 3: [OriginalSetup] Version"},
      {"no version", {}, "--version N is required"},
      {"version 0", {"--version", "0"}, "must be above 0"},
      {"beyond 32 bits", {"--version", "4294967297"}, "outside 32 bits"},
      {"character outside the code page", {"--version", "1", "--program-name", "日本"},
       "cannot hold"},
      {"blank the agent drops", {"--version", "1", "--text", "s11= x"}, "would be dropped"},
      {"unknown text key", {"--version", "1", "--text", "s99=x"}, "s99=x"},
  };
  for (const Case& c : cases) {
    // Here -o names a file directly and no agent setup is given.
    std::vector<std::string> args = {"settings", "-o", P("x.original")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    // A refused run must leave no output file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir / "x.original")) << c.name;
  }
}

TEST_F(AgentPublish, InfoComesBackThroughTheAgentsReader) {
  // Every flag not given here must read false below: confirm download, remove startup shortcut and
  // auto inform.
  RunResult r = Run(InfoArgs({"--stamp", "7", "--valid-versions", "99,100", "--shutdown",
                              "Using WM_QUIT", "--running-process", "<InstallDir>\\App.exe",
                              "--restart", "--program-name", "Acme", "--confirm-install",
                              "--background", "--remove-check-shortcut"}));
  ASSERT_EQ(r.status, 0) << r.err;
  TIniText ini(ReadAll(dir / "Product.info"));
  TInfoSettings i(ini, Unset);
  EXPECT_EQ(i.DownloadURL_UPDATE(), "https://example.com/u");
  // Only the file name of the --update path is written, and its size in bytes comes from the file
  // itself.
  EXPECT_EQ(i.NameOfUpdateFile(), "Setup101.exe");
  EXPECT_EQ(i.SizeOfUpdateFile(), int32_t(fs::file_size(dir / "Setup101.exe")));
  EXPECT_EQ(i.VersionNew(), 101);
  EXPECT_EQ(i.Stamp(), 7);
  EXPECT_EQ(i.ValidVersions(), "99,100");
  EXPECT_EQ(i.ShutDownMethod(), "Using WM_QUIT");
  EXPECT_EQ(i.RunningProcess(), "<InstallDir>\\App.exe");
  EXPECT_TRUE(i.RestartProcess());
  EXPECT_TRUE(i.RequestConfirmationBeforeInstall());
  EXPECT_FALSE(i.RequestConfirmationBeforeDownload());
  EXPECT_TRUE(i.BackgroundUpdate());
  EXPECT_TRUE(i.RemoveCheckForNewUpdateShortcut());
  EXPECT_FALSE(i.RemoveStartUpShortcut());
  EXPECT_FALSE(i.AutoInform());
  // Without --stamp the stamp is the version.
  ASSERT_EQ(Run(InfoArgs({})).status, 0);
  TIniText plain(ReadAll(dir / "Product.info"));
  EXPECT_EQ(TInfoSettings(plain, Unset).Stamp(), 101);
}

TEST_F(AgentPublish, InfoRefusesWhatTheAgentWouldRefuseOrMisread) {
  // A byte-identical copy of the valid update, so that only its device name can cause the refusal.
  fs::copy_file(dir / "Setup101.exe", dir / "LPT1.exe");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  // Each case starts from the usual offer with one option replaced or added. Other.exe was built
  // under another identity; "100,101" lists the offered version 101 itself; 2147483648 is 2^31,
  // just past the signed 32-bit range.
  const std::vector<Case> cases = {
      {"another product's token", {"--update", P("Other.exe")}, "another product"},
      {"bad shutdown method", {"--shutdown", "Using WM_Close"}, "expected one of"},
      {"device name", {"--update", P("LPT1.exe")}, "refuses the file name"},
      {"local location", {"--location", "C:\\updates"}, "http:// or https://"},
      {"share location", {"--location", "\\\\server\\share"}, "http:// or https://"},
      {"version not above a valid one", {"--valid-versions", "100,101"}, "not below"},
      {"blank in the valid versions", {"--valid-versions", "99, 100"}, "no blanks"},
      {"stamp beyond 32 bits", {"--stamp", "2147483648"}, "outside 32 bits"},
      {"inform link not a web page", {"--inform-link", "file:///C:/x.exe"}, "--inform-link"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = InfoArgs(c.args);
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    // Each refusal must be a single line ending in one newline.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": one line";
    EXPECT_FALSE(fs::exists(dir / "Product.info")) << c.name;
  }
  // By identity: the same pairing check without the agent's setup.
  RunResult r = Run({"info", "-o", P("Product.info"), "--identity", "ACME-2", "--update",
                     P("Setup101.exe"), "--location", "http://h/", "--version", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"ACME-1\""), std::string::npos) << r.err;
}

TEST_F(AgentPublish, InformFileIsReadBackWithTheAgentsTokenScrambledOrNot) {
  // The body starts with a UTF-8 byte-order mark, which must be gone in the body read back, and
  // its non-ASCII letter must come back as a single byte.
  WriteAll(dir / "body.txt", "\xEF\xBB\xBFVersion 101 ist da: schöner.");
  for (bool scramble : {false, true}) {
    std::vector<std::string> args = {"inform", "-o", P("news.txt"), "--identity", "ACME-1",
                                     "--body", P("body.txt")};
    if (scramble) args.push_back("--scramble");
    RunResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no markup, no warning";
    std::string bytes = ReadAll(dir / "news.txt");
    // Only the scrambled form starts with this marker, yet SplitInformText gives the same token
    // and body for both forms.
    EXPECT_EQ(StartsWith(bytes, "Scrambled=01"), scramble);
    TInformText text = SplitInformText(bytes);
    EXPECT_EQ(text.token, "ACME-1");
    EXPECT_EQ(text.body, "Version 101 ist da: sch\xF6ner.");
  }
  // The info command takes the inform file's name and size and checks its token.
  RunResult r = Run(InfoArgs({"--announce", "--inform-file", P("news.txt"), "--inform-link",
                              "https://example.com/new", "--inform-width", "500"}));
  ASSERT_EQ(r.status, 0) << r.err;
  TIniText ini(ReadAll(dir / "Product.info"));
  TInfoSettings i(ini, Unset);
  EXPECT_TRUE(i.AutoInform());
  EXPECT_EQ(i.NameOfInformFile(), "news.txt");
  EXPECT_EQ(i.SizeOfInformFile(), int32_t(fs::file_size(dir / "news.txt")));
  EXPECT_EQ(i.DownloadURL_INFORM(), "https://example.com/new");
  EXPECT_EQ(i.AutoInformW(), 500);
  // No height option was given, yet the height reads 360.
  EXPECT_EQ(i.AutoInformH(), 360);
}

TEST_F(AgentPublish, InformWarnsOfMessageBoxMarkup) {
  // Markup draws a warning that mentions RTF but does not fail the command.
  WriteAll(dir / "body.txt", "<b>New</b><P>version");
  RunResult r = Run({"inform", "-o", P("news.txt"), "--identity", "ACME-1", "--body",
                     P("body.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("RTF"), std::string::npos) << r.err;
  WriteAll(dir / "other.txt", "x");
  r = Run({"inform", "-o", P("news2.txt"), "--identity", "ACME-2", "--body", P("other.txt")});
  ASSERT_EQ(r.status, 0);
  // The inform file carries another identity than the agent's setup, so the info command refuses
  // it.
  r = Run(InfoArgs({"--announce", "--inform-file", P("news2.txt")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("another product"), std::string::npos) << r.err;
}

// One row per stage of the chain: the stage the agent reaches, its reason and the exit status.
TEST_F(AgentPublish, ExplainGivesTheAgentsStageReasonAndExitStatus) {
  // The real update's size, from which the rows derive a matching size, one 100 above and one 99
  // below.
  const int64_t size = int64_t(fs::file_size(dir / "Setup101.exe"));
  const std::string offer = "[NewSetup]\nDownloadURL_UPDATE=https://example.com/u\n"
                            "NameOfUpdateFile=Setup101.exe\nVersionNew=101\nStamp=7\n";
  struct Row {
    const char* name;
    std::string settings, info;
    std::vector<std::string> extra;
    int stage, status;
  };
  const std::string sized = offer + "SizeOfUpdateFile=" + std::to_string(size) + "\n";
  const std::string installed = "[OriginalSetup]\nVersionOriginal=100\n";
  const std::string announce =
      "[General]\nAutoInform=1\n[AutoInform]\nNameOfInformFile=Setup101.exe\nSizeOfInformFile=" +
      std::to_string(size) + "\n";
  // Each row gives the settings file, the information file (empty means none is written), extra
  // explain options, the stage reached and the exit status; in these rows the status is 0 exactly
  // when stage 6 is reached.
  const std::vector<Row> rows = {
      {"no information file", installed, "", {}, 0, 1},
      {"no installed version", "[OriginalSetup]\nProbeSecondsInterval=0\n", sized, {}, 1, 1},
      {"same stamp, re-ask not due", "[OriginalSetup]\nVersionOriginal=100\nStamp=7\n", sized,
       {}, 2, 1},
      {"same stamp, manual check", "[OriginalSetup]\nVersionOriginal=100\nStamp=7\n", sized,
       {"--manual"}, 6, 0},
      {"same stamp, re-ask due",
       "[OriginalSetup]\nVersionOriginal=100\nStamp=7\nReAskSecondsInterval=60\n"
       "ReAskSecondsLast=3912854400\n",  // 2023-12-31 00:00
       sized, {}, 6, 0},
      {"version not higher", "[OriginalSetup]\nVersionOriginal=101\n", sized, {}, 3, 1},
      {"announcement not above the version announced", installed + "VersionAnnounced=101\n",
       sized + announce, {}, 3, 1},
      // What was announced holds back later announcements only: the installed version stays
      // VersionOriginal, so an update below the announced version is still taken.
      {"update offered after an announcement of a higher version",
       installed + "VersionAnnounced=105\n", sized, {}, 6, 0},
      {"not a valid version", "[OriginalSetup]\nVersionOriginal=100\n",
       sized + "ValidVersions=99, 100\n", {}, 4, 1},
      {"size differs", "[OriginalSetup]\nVersionOriginal=100\n",
       offer + "SizeOfUpdateFile=" + std::to_string(size + 100) + "\n", {}, 5, 1},
      {"folder location for an agent that fetches from the web", installed,
       ReplaceAll(sized, "https://example.com/u", "C:\\updates"), {}, 5, 1},
      {"no download location", installed,
       ReplaceAll(sized, "https://example.com/u", ""), {}, 5, 1},
      {"size within 99", "[OriginalSetup]\nVersionOriginal=100\n",
       offer + "SizeOfUpdateFile=" + std::to_string(size - 99) + "\n", {}, 6, 0},
      {"announcement above the installed version", installed, sized + announce, {}, 6, 0},
  };
  for (const Row& row : rows) {
    // Each row rewrites both files, so rows do not see each other's files.
    WriteAll(dir / "Product.original", row.settings);
    fs::remove(dir / "Product.info");
    if (!row.info.empty()) WriteAll(dir / "Product.info", row.info);
    // --at fixes the current moment, so the re-ask rows do not depend on the clock.
    std::vector<std::string> args = {"explain", "--settings", P("Product.original"), "--info",
                                     P("Product.info"), "--update", P("Setup101.exe"), "--at",
                                     "2024-01-01 12:00"};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    RunResult r = Run(args);
    EXPECT_EQ(r.status, row.status) << row.name << "\n" << r.out << r.err;
    // The result line joins the stage number and ReasonText's wording, so a change of wording in
    // ReasonText keeps this check valid.
    std::string result = "Result: stage " + std::to_string(row.stage) + " - " +
                         ReasonText(row.stage) + "\n";
    EXPECT_NE(r.out.find(result), std::string::npos) << row.name << "\n" << r.out;
    // For a failing row the next stage is the one reported FAILED: a row stopping at stage 3 must
    // show "stage 4  FAILED", with two blanks.
    if (row.stage < StageOk) {
      EXPECT_NE(r.out.find("stage " + std::to_string(row.stage + 1) + "  FAILED"),
                std::string::npos)
          << row.name << "\n" << r.out;
    }
  }
}

TEST_F(AgentPublish, ExplainSaysWhatTheAgentDoesWithATakenOffer) {
  // The settings give the target folder that replaces <InstallDir> in the RunningProcess of the
  // offer below.
  ASSERT_EQ(Run({"settings", "-o", dir.string(), "--agent-setup", P("Setup100.exe"),
                 "--version", "100", "--target-dir", "C:\\Acme"})
                .status,
            0);
  ASSERT_EQ(Run(InfoArgs({"--shutdown", "Using WM_CLOSE", "--running-process",
                          "<InstallDir>\\App.exe", "--restart", "--program-name", "Acme",
                          "--confirm-download"}))
                .status,
            0);
  RunResult r = Run({"explain", "--settings", P("Product.original"), "--info",
                     P("Product.info"), "--update", P("Setup101.exe"), "--agent-setup",
                     P("Setup100.exe")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The download address is the location followed by a slash and the update's file name, and the
  // process path is <InstallDir> replaced by the target folder.
  for (const char* said : {"Verdict: the offer is taken", "carries the agent's token",
                           "asks (Yes/No) before downloading: \"A new version of <B>Acme</B>",
                           "downloads https://example.com/u/Setup101.exe",
                           "posts WM_CLOSE to the main window of C:\\Acme\\App.exe",
                           "records VersionOriginal=101", "starts C:\\Acme\\App.exe again"})
    EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
  // A program outside the product's folders is neither stopped nor started.
  r = Run(InfoArgs({"--running-process", "C:\\Windows\\explorer.exe", "--restart"}));
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"explain", "--settings", P("Product.original"), "--info", P("Product.info"),
           "--update", P("Setup101.exe")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("stops and restarts nothing: RunningProcess "
                       "\"C:\\Windows\\explorer.exe\" is not below the product's folders"),
            std::string::npos)
      << r.out;
  // The same offer with another product's setup: taken, but refused on arrival.
  r = Run({"explain", "--settings", P("Product.original"), "--info", P("Product.info"),
           "--update", P("Other.exe"), "--agent-setup", P("Setup100.exe")});
  // Status 1 even though the offer is taken, because the update does not carry the agent's token.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("does NOT carry the agent's token"), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST_F(AgentPublish, ExplainSaysHowTheAgentIsStartedWithItsSchedule) {
  ASSERT_EQ(Run(InfoArgs({})).status, 0);
  // One row per kind of probe interval: positive probes on schedule, 0 once per run, -1 never on
  // its own.
  const std::pair<const char*, const char*> rows[] = {
      {"86400", "Schedule: the agent starts at logon through its task, then probes every 86400 s;"},
      {"0", "Schedule: the agent starts at logon through its task, and probes once per run"},
      {"-1", "Schedule: the agent starts at logon through its task, but never probes on its own"},
  };
  for (const auto& [interval, said] : rows) {
    // Each iteration rewrites Product.original in the test folder with only the interval changed.
    ASSERT_EQ(Run({"settings", "-o", dir.string(), "--agent-setup", P("Setup100.exe"),
                   "--version", "100", "--probe-interval", interval})
                  .status,
              0);
    RunResult r = Run({"explain", "--settings", P("Product.original"), "--info",
                       P("Product.info"), "--update", P("Setup101.exe")});
    EXPECT_NE(r.out.find(said), std::string::npos) << interval << "\n" << r.out;
  }
}

}  // namespace
