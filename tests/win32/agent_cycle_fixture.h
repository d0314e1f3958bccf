#pragma once
// The scratch agent of agent_download_fixture.h set up for the update and inform cycles: an
// installer that records its calls, a host window that records the agent's notifications,
// the product program started from a folder with a blank in its name, and a robot that
// answers the agent's boxes one after the other by a script.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agent_download_fixture.h"
#include "process_fixture.h"
#include "window_robot.h"

namespace agent_cycle {

// One call of the recording installer, with what it found when it was called.
struct TInstallCall {
  std::string setupFile;
  std::string extraParameters;
  bool foreground = false;
  bool setupExisted = false;
  bool productRunning = false;
  int32_t phase = 0;
};

// Answers each "OxMsgBox" of this thread, from inside its own loop, with the next action of
// the script (the last one serves the rest) and keeps what each box showed.
class BoxScript {
public:
  using Action = std::function<void(HWND box)>;
  struct Seen {
    std::string text;
    std::string title;
    std::vector<std::string> buttons;
    bool closeGreyed = false;  // the frame's close command
  };
  explicit BoxScript(std::vector<Action> actions);
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;
  const std::vector<Seen>& Boxes() const { return seen_; }

private:
  void Answer(HWND box);
  std::vector<Action> actions_;
  std::vector<Seen> seen_;
  window_robot::WindowRobot robot_;  // last: it may act as soon as it is made
};
BoxScript::Action Press(const std::string& caption);  // clicks the button with that caption
BoxScript::Action Escape();
BoxScript::Action CloseBox();  // the close command of the frame

// A value of a support program's record with its escapes ("\\", "\xHH", ...) undone.
std::string Unescaped(const std::string& value);

// Polls the condition every 20 ms for up to ms milliseconds; its last answer.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms);

class CycleTest : public agent_download::AgentTest {
public:
  // The recording installer's calls, and what it answers.
  static std::vector<TInstallCall>& Calls();
  static bool& InstallResult();

protected:
  void SetUp() override;
  void TearDown() override;

  // The settings and information files: a typical offer (version 5 to 7 of "Acme", the
  // product in productDir_) and the extra INI text (with "\n" line ends) after it.
  void Settings(const std::string& extra);
  void Info(const std::string& extra);
  // The update file on offer in the source folder, carrying our token.
  void OfferUpdate(const std::string& name = "Update.exe");

  // product.exe copied into productDir_ and started with the options; ready when returned.
  TProduct& StartProduct(const std::string& options = "");
  std::string ProductPath() const { return productDir_ + "product.exe"; }
  bool ProductRunning() const;
  // The number of running processes whose program file is named product.exe.
  static int ProductProcesses();
  // The host notifications received so far, as "code,value", and "destroy" for a WM_DESTROY
  // that reached the host or a window of MakeRecordingWindow.
  std::vector<std::string> HostNotes();
  HWND MakeRecordingWindow();
  // The fake engine as "Acme.exe" beside "Acme Tools": the program that an unquoted path
  // "...\Acme Tools\x.exe" starts instead. Returns the record file it (and every other fake
  // engine started from now on) writes.
  std::string PlaceDecoy();

  std::string productDir_;
  std::vector<std::unique_ptr<TProduct>> products_;
  HWND host_ = nullptr;
};

}  // namespace agent_cycle
