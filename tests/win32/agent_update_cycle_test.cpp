// PerformAutoUpdate on a scratch agent: the update comes from the source folder (test mode),
// the installer records its calls, the product program runs from "Acme Tools", and the boxes
// are answered from inside their own loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/download_folder_win32.h"
#include "agent/update_cycle_win32.h"
#include "agent_cycle_fixture.h"
#include "process/process_win32.h"
#include "util/files_win32.h"

namespace {

using agent_cycle::BoxScript;
using agent_cycle::CycleTest;
using agent_cycle::Escape;
using agent_cycle::Press;
using agent_cycle::Unescaped;
using agent_cycle::WaitUntil;

using Strings = std::vector<std::string>;
const Strings FullRun = {"41,1", "41,2", "42,1", "42,2"};

class UpdateCycleWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    // The settings file loses blanks at both ends of a value: the parts join without one.
    Settings("[AutoUpdate]\ns11=Get PROG_NAME?\ns12=Now.\ns13=Then ask.\ns14=Install PROG_NAME?\n"
             "s15=Close PROG_NAME\ns16=PROG_NAME done.\ns17=Restart PROG_NAME?\ns18=F12\n"
             "s19=F13\ns20=Installing PROG_NAME\n");
    OfferUpdate();
  }
  // The update is fetched into a download folder of the cycle's own, which goes with it.
  bool UpdateFileLeft() { return DirectoryExists(DownloadFolderPath()); }
  // A copy of the product under the same file name in a folder outside the product's.
  void RunProductElsewhere(TProduct& other) {
    const std::string elsewhere = agentDir_ + "Elsewhere\\";
    ASSERT_TRUE(ForceDirectories(elsewhere));
    ASSERT_TRUE(CopyFileA(ProductPath().c_str(), (elsewhere + "product.exe").c_str(), FALSE));
    other.path = elsewhere + "product.exe";
    other.record = agentDir_ + "other.rec";
    RunProduct(other, "");
  }
};

// Each method against a running product that lets itself be closed; RestartProcess is on.
TEST_F(UpdateCycleWin32, ProductIsStoppedByEachMethodAndRestartedAfterwards) {
  struct Case {
    const char* method;
    const char* recordKey;  // what the product saw, empty for none
    const char* recordValue;
  } cases[] = {
      {"Using WM_CLOSE", "close", "15,255"},
      {"Using WM_QUIT", "quit", "15,255"},
      {"Using Terminate Process", "", ""},
  };
  const std::string decoy = PlaceDecoy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Calls().clear();
    Original::SetVersionOriginal(5);
    OfferUpdate();
    Info(std::string("ShutDownMethod=") + c.method + "\nRestartProcess=1\n");
    TProduct& product = StartProduct();
    EXPECT_TRUE(PerformAutoUpdate());
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(Calls()[0].productRunning);
    EXPECT_TRUE(product.WaitEnd(0));
    if (*c.recordKey) {
      EXPECT_EQ(product.Value(c.recordKey), c.recordValue);
    }
    EXPECT_EQ(Original::VersionOriginal(), 7);
    EXPECT_FALSE(UpdateFileLeft());
    // Restarted: a new process runs the same file.
    EXPECT_TRUE(WaitUntil([&] { return ProductRunning(); }, 5000));
    EXPECT_FALSE(FileExists(decoy));
    KillProcess(ProductPath(), true);
    EXPECT_TRUE(WaitUntil([&] { return ProductProcesses() == 0; }, 5000));
  }
}

TEST_F(UpdateCycleWin32, MethodsThatStopNothingLeaveTheProductAndDoNotRestartIt) {
  struct Case {
    const char* method;
    bool waits;  // about a second for the product to end
  } cases[] = {
      {"using wm_close", true},
      {"", true},
      {"Don't Shut Down", false},
  };
  StartProduct();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Calls().clear();
    Original::SetVersionOriginal(5);
    OfferUpdate();
    Info(std::string("ShutDownMethod=") + c.method + "\nRestartProcess=1\n");
    const DWORD start = GetTickCount();
    EXPECT_TRUE(PerformAutoUpdate());
    const DWORD took = GetTickCount() - start;
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].productRunning);
    EXPECT_TRUE(products_[0]->Running());
    EXPECT_EQ(products_[0]->Value("close"), "");
    EXPECT_EQ(took >= 900u, c.waits) << took;
  }
  // Still the one process: nothing was started again.
  EXPECT_EQ(ProductProcesses(), 1);
}

TEST_F(UpdateCycleWin32, MessageBoxMethodRepeatsUntilTheProductHasEnded) {
  Info("ShutDownMethod=Issue a Message Box\nRestartProcess=1\n");
  TProduct& product = StartProduct();
  // The first OK finds the product still running; before the second the user closes it.
  BoxScript boxes({Press("&OK"), [&](HWND box) {
                     TerminateProcess(product.process.get(), 0);
                     product.WaitEnd(5000);
                     Press("&OK")(box);
                   }});
  EXPECT_TRUE(PerformAutoUpdate());
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_NE(boxes.Boxes()[0].text.find("Close product.exe"), std::string::npos);
  EXPECT_EQ(boxes.Boxes()[1].text, boxes.Boxes()[0].text);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_FALSE(Calls()[0].productRunning);
  EXPECT_EQ(Original::VersionOriginal(), 7);
  EXPECT_TRUE(WaitUntil([&] { return ProductRunning(); }, 5000));
}

// Without a way out, a product that is never closed would hold the agent in the notice.
TEST_F(UpdateCycleWin32, GivingUpTheMessageBoxEndsTheCycleWithNothingInstalled) {
  struct Case {
    const char* name;
    BoxScript::Action action;
  } cases[] = {
      {"cancel", Press("&Cancel")},
      {"escape", Escape()},
      {"close command", agent_cycle::CloseBox()},
  };
  Info("ShutDownMethod=Issue a Message Box\nRestartProcess=1\n");
  StartProduct();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferUpdate();
    BoxScript boxes({c.action});
    EXPECT_FALSE(PerformAutoUpdate());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Original::VersionOriginal(), 5);
    EXPECT_FALSE(UpdateFileLeft());
    EXPECT_TRUE(products_[0]->Running());
  }
  EXPECT_EQ(ProductProcesses(), 1);
}

// Without TargetDir "<InstallDir>product.exe" names "\product.exe", whose file name matches the
// product running in its own folder: the cycle must not nag about it, stop it or start it.
TEST_F(UpdateCycleWin32, ProductInAFolderThatIsNotSetIsLeftAlone) {
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nVersionOriginal=5\n"));
  Info("ShutDownMethod=Issue a Message Box\nRestartProcess=1\n");
  StartProduct();
  BoxScript boxes({Escape()});
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(products_[0]->Running());
  EXPECT_EQ(ProductProcesses(), 1);
}

// The information file may name only a program below the product's folders: one elsewhere is
// neither stopped nor started, however it is named.
TEST_F(UpdateCycleWin32, ProgramOutsideTheProductFoldersIsNeitherStoppedNorStarted) {
  TProduct other;
  ASSERT_NO_FATAL_FAILURE(RunProductElsewhere(other));
  Info("ShutDownMethod=Using Terminate Process\nRestartProcess=1\nRunningProcess=" + other.path +
       "\n");
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(ProductProcesses(), 1);
  TerminateProcess(other.process.get(), 1);
  other.WaitEnd(5000);
}

// The product is known by its full path, windows or none: a product without a window is still
// stopped (and started again), and a same-named program in another folder is not touched.
TEST_F(UpdateCycleWin32, ProductIsFoundByItsFullPathWithOrWithoutAWindow) {
  TProduct other;
  ASSERT_NO_FATAL_FAILURE(RunProductElsewhere(other));
  Info("ShutDownMethod=Using Terminate Process\nRestartProcess=1\n");
  TProduct& product = StartProduct("--no-window");
  EXPECT_TRUE(PerformAutoUpdate());
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_FALSE(Calls()[0].productRunning);
  EXPECT_TRUE(product.WaitEnd(0));
  EXPECT_TRUE(other.Running());
  EXPECT_TRUE(WaitUntil([&] { return IsProgramRunningAt(ProductPath()); }, 5000));
  TerminateProcess(other.process.get(), 1);
  other.WaitEnd(5000);
}

TEST_F(UpdateCycleWin32, FailedInstallationKeepsTheVersionAndTellsNothing) {
  Info("ShutDownMethod=Using Terminate Process\nRestartProcess=1\nInformFinish=1\n");
  InstallResult() = false;
  TProduct& product = StartProduct();
  BoxScript boxes({Escape()});
  EXPECT_FALSE(PerformAutoUpdate());
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Original::VersionOriginal(), 5);
  EXPECT_FALSE(UpdateFileLeft());
  EXPECT_EQ(HostNotes(), FullRun);
  // The product this cycle stopped is started again all the same.
  EXPECT_TRUE(product.WaitEnd(0));
  EXPECT_TRUE(WaitUntil([&] { return ProductRunning(); }, 5000));
}

TEST_F(UpdateCycleWin32, RefusedQuestionsChangeNothing) {
  struct Case {
    const char* name;
    const char* switches;
    BoxScript::Action answer;
    const char* text;
    Strings notes;
  } cases[] = {
      {"download refused", "RequestConfirmationBeforeDownload=1\n", Press("&No"),
       "Get Acme?Now.", {}},
      {"download question closed", "RequestConfirmationBeforeDownload=1\n", Escape(),
       "Get Acme?Now.", {}},
      {"install refused", "RequestConfirmationBeforeInstall=1\n", Press("&No"), "Install Acme?",
       {"41,1", "41,2"}},
  };
  StartProduct();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgentState().phase = apIdle;
    Info(std::string("ShutDownMethod=Using Terminate Process\nRestartProcess=1\n") + c.switches);
    BoxScript boxes({c.answer});
    EXPECT_FALSE(PerformAutoUpdate());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(c.text), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].buttons, (Strings{"&Yes", "&No"}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(UpdateFileLeft());
    EXPECT_EQ(HostNotes(), c.notes);
    EXPECT_EQ(Original::VersionOriginal(), 5);
    EXPECT_TRUE(products_[0]->Running());
  }
}

TEST_F(UpdateCycleWin32, AcceptedQuestionsShowTheirTextsAndGoOn) {
  struct Case {
    const char* name;
    const char* switches;
    Strings texts;
    Strings buttons;
    bool closeGreyed;
  } cases[] = {
      {"questions", "RequestConfirmationBeforeDownload=1\nRequestConfirmationBeforeInstall=1\n",
       {"Get Acme?Then ask.", "Install Acme?"}, {"&Yes", "&No"}, false},
      {"forced notices",
       "RequestConfirmationBeforeDownload=1\nRequestConfirmationBeforeInstall=1\n"
       "RequestConfirmationBeforeDownloadForce=1\nRequestConfirmationBeforeInstallForce=1\n",
       {"Get Acme?F13", "Installing Acme"}, {"&OK"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls().clear();
    Original::SetVersionOriginal(5);
    OfferUpdate();
    Info(c.switches);
    BoxScript boxes({[&](HWND box) { Press(c.buttons[0])(box); }});
    EXPECT_TRUE(PerformAutoUpdate());
    ASSERT_EQ(boxes.Boxes().size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_NE(boxes.Boxes()[i].text.find(c.texts[i]), std::string::npos) << boxes.Boxes()[i].text;
      EXPECT_EQ(boxes.Boxes()[i].buttons, c.buttons);
      EXPECT_EQ(boxes.Boxes()[i].closeGreyed, c.closeGreyed);
    }
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Original::VersionOriginal(), 7);
  }
}

// A manual check asks nothing but always tells the end; with a restart to come it asks first.
TEST_F(UpdateCycleWin32, ManualCheckAsksNothingAndTellsTheEnd) {
  struct Case {
    const char* name;
    bool productRuns;
    const char* answer;
    Strings buttons;
    const char* text;
    bool restarted;
  } cases[] = {
      {"nothing to restart", false, "&OK", {"&OK"}, "Acme done.", false},
      {"restart accepted", true, "&Yes", {"&Yes", "&No"}, "Acme done.Restart Acme?", true},
      {"restart refused", true, "&No", {"&Yes", "&No"}, "Acme done.Restart Acme?", false},
  };
  Info("RequestConfirmationBeforeDownload=1\nRequestConfirmationBeforeInstall=1\n"
       "ShutDownMethod=Using Terminate Process\nRestartProcess=1\nInformFinish=0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Original::SetVersionOriginal(5);
    OfferUpdate();
    if (c.productRuns) StartProduct();
    AgentState().manualMode = 1;
    BoxScript boxes({Press(c.answer)});
    EXPECT_TRUE(PerformAutoUpdate());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(c.text), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].buttons, c.buttons);
    EXPECT_EQ(WaitUntil([&] { return ProductRunning(); }, c.restarted ? 5000 : 300), c.restarted);
    KillProcess(ProductPath(), true);
    WaitUntil([&] { return ProductProcesses() == 0; }, 5000);
  }
}

TEST_F(UpdateCycleWin32, EngineGetsTheInformationFileAndRunsInTheForegroundUnlessBackground) {
  struct Case {
    const char* file;  // BackgroundUpdate in the information file
    uint8_t flag;      // its override flag
    bool foreground;
  } cases[] = {{"0", 255, true}, {"1", 255, false}, {"0", 1, false}, {"1", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.flag));
    Calls().clear();
    OfferUpdate();
    Info(std::string("BackgroundUpdate=") + c.file + "\n");
    AgentState().overrides[ofBackground] = c.flag;
    EXPECT_TRUE(PerformAutoUpdate());
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].setupFile, DownloadFolderPath() + "update.exe");
    EXPECT_TRUE(Calls()[0].setupExisted);
    EXPECT_EQ(Calls()[0].extraParameters, "/OriginalInfoFile=\"" + agentDir_ + "Product.info\"");
    EXPECT_EQ(Calls()[0].foreground, c.foreground);
    EXPECT_EQ(Calls()[0].phase, apInstall);
  }
}

TEST_F(UpdateCycleWin32, HostHearsDownloadAndInstallationInPairs) {
  Info("");
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(HostNotes(), FullRun);

  // Nothing to download: the download pair alone, no installation.
  Calls().clear();
  DeleteFileA((sourceDir_ + "Update.exe").c_str());
  AgentState().phase = apIdle;
  EXPECT_FALSE(PerformAutoUpdate());
  EXPECT_EQ(HostNotes(), (Strings{"41,1", "41,2", "42,1", "42,2", "41,1", "41,2"}));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(AgentState().phase, apDownload);
}

TEST_F(UpdateCycleWin32, WithoutAUsableUpdateNameNothingHappens) {
  const char* cases[] = {
      "DownloadURL_UPDATE=\n",
      "NameOfUpdateFile=\n",
      // Offered names that are no file name.
      "NameOfUpdateFile=*.exe\n",
      "NameOfUpdateFile=..\\con\n",
      "NameOfUpdateFile=..\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    // An earlier key of the same name wins, so the case goes first.
    ASSERT_TRUE(WriteInfo(std::string("[NewSetup]\n") + c +
                          "DownloadURL_UPDATE=x\nNameOfUpdateFile=Update.exe\nVersionNew=7\n"));
    EXPECT_FALSE(PerformAutoUpdate());
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(HostNotes().empty());
    EXPECT_TRUE(FileExists(agentDir_ + agent_download::AgentName));
    EXPECT_TRUE(FileExists(OriginalFilePath()));
  }
}

// ---- ReStartAutoUpdateExe ----------------------------------------------------------------------

class ReStartAgentWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    // The agent lives in "Acme Tools"; the fake engine plays the plain agent there.
    SetAgentFolder(productDir_);
    ASSERT_TRUE(CopyFileA((ExeDir(true) + "fake_engine.exe").c_str(), Agent().c_str(), FALSE));
    record_ = PlaceDecoy();
    SetAgentWindow({MakeRecordingWindow(), nullptr, nullptr});
    AgentState().overrides = {255, 1, 255, 255, 255, 0, 255, 255};
  }
  std::string Agent() const { return productDir_ + agent_download::AgentName; }
  std::string record_;
};

TEST_F(ReStartAgentWin32, StartsThePlainAgentByItsPathWithTheOverrideListAndEndsThisCopy) {
  ReStartAutoUpdateExe();
  TProduct run;
  run.record = record_;
  ASSERT_TRUE(WaitUntil([&] { return run.Value("end") == "1"; }, 10000)) << run.Record();
  EXPECT_EQ(Unescaped(run.Value("exe")), Agent());
  EXPECT_EQ(Unescaped(run.Value("cmdline")),
            "\"" + Agent() + "\" /_ZZ=99 /WAIT=10 /TRANSIENT=|255|1|255|255|255|0|255|255|");
  EXPECT_EQ(HostNotes(), Strings{"destroy"});
}

TEST_F(ReStartAgentWin32, PositiveStopCountdownStartsNothingAndKeepsThisCopy) {
  AgentState().stopCountdown = 3;
  const DWORD start = GetTickCount();
  ReStartAutoUpdateExe();
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_TRUE(HostNotes().empty());
  EXPECT_FALSE(WaitUntil([&] { return FileExists(record_); }, 1500));
}

// Without a plain agent to start, this copy must stay: otherwise no agent would run at all.
TEST_F(ReStartAgentWin32, CopyStaysWhenThePlainAgentCannotBeStarted) {
  ASSERT_TRUE(DeleteFileA(Agent().c_str()));
  ReStartAutoUpdateExe();
  EXPECT_TRUE(HostNotes().empty());
  EXPECT_FALSE(FileExists(record_));
}

}  // namespace
