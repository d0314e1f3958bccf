/*
 * Provides the update-cycle fixture: SetUp copies product.exe into "Acme Tools\", swaps the
 * agent's installer for RecordingInstaller and hands the agent a message-only host window, and
 * TearDown undoes those hooks and ends every product process. Installer calls collect in
 * CycleTest::Calls(), and host messages collect in one static note list that HostNotes() returns
 * after pumping this thread's queue. BoxScript uses a window robot to answer each message box in
 * script order and keeps what each box showed.
 */
#include "agent_cycle_fixture.h"

#include <tlhelp32.h>

#include <algorithm>

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "agent/update_cycle_win32.h"
#include "process/process_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace agent_cycle {

namespace {

constexpr UINT HostMessage = WM_APP + 7;
constexpr const char* HostClass = "OxCycleTestHost";
constexpr const char* RecordVariable = "ONDRIX_ENGINE_RECORD";

// Shared by every window of the host class, including those made by MakeRecordingWindow; SetUp
// clears it.
std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

// RecordingInstaller is a plain function with no fixture, so the product path reaches it here;
// SetUp sets it before it hooks the installer.
std::string& InstalledProduct() {
  static std::string path;
  return path;
}

// WM_DESTROY is noted and still passed on to DefWindowProcA; HostMessage is noted as
// "wParam,lParam", so wParam 3 with lParam 0 becomes "3,0", and answers 0.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) Notes().push_back("destroy");
  if (msg != HostMessage) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Notes().push_back(std::to_string(wParam) + "," + std::to_string(lParam));
  return 0;
}

HWND MakeHost() {
  // The class is registered once per process; if that fails, the atom stays 0 and every later call
  // returns nullptr.
  static const ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = HostClass;
    return RegisterClassA(&wc);
  }();
  if (!atom) return nullptr;
  return CreateWindowA(HostClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

bool RecordingInstaller(const std::string& setupFile, const std::string& extraParameters,
                        bool foreground) {
  TInstallCall call;
  call.setupFile = setupFile;
  call.extraParameters = extraParameters;
  call.foreground = foreground;
  // Checked at call time, so a test can tell whether the setup file was on disk when the installer
  // ran.
  call.setupExisted = FileExists(setupFile);
  call.productRunning = IsProgramRunningAt(InstalledProduct());
  call.phase = AgentState().phase;
  CycleTest::Calls().push_back(call);
  // Tests set InstallResult() to false to make the install fail.
  return CycleTest::InstallResult();
}

}  // namespace

std::string Unescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value is kept as it is.
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out += value[i];
      continue;
    }
    const char c = value[++i];
    // "\x" needs two more characters, so "\x4" at the end becomes "x4"; std::stoi throws
    // std::invalid_argument on "\xZZ".
    if (c == 'x' && i + 2 < value.size()) {
      out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // Escapes other than r, n and t yield the character itself, so "\\" gives one backslash.
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
  }
  return out;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
  // The unsigned tick difference stays correct across a GetTickCount wrap; on timeout the
  // condition is asked once more, and that answer is returned.
  for (DWORD start = GetTickCount(); !condition(); Sleep(20))
    if (GetTickCount() - start >= ms) return condition();
  return true;
}

// ---- BoxScript --------------------------------------------------------------------------------

BoxScript::BoxScript(std::vector<Action> actions)
    : actions_(std::move(actions)),
      robot_("OxMsgBox", [this](HWND box) { Answer(box); }, 0,
             window_robot::WindowRobot::Acts::OnEachWindow) {}

void BoxScript::Answer(HWND box) {
  Seen seen;
  seen.text = window_robot::ShownText(box);
  seen.title = window_robot::WindowText(box);
  for (HWND b : window_robot::Buttons(box)) seen.buttons.push_back(window_robot::WindowText(b));
  HMENU menu = GetSystemMenu(box, FALSE);
  seen.closeGreyed = menu && (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // The index is clamped to the last action: with two actions, the third and later boxes get
  // actions_[1].
  const size_t index = std::min(seen_.size(), actions_.size() - 1);
  // The box is recorded before its action runs, so Boxes() lists it even if the action closes it.
  seen_.push_back(seen);
  actions_[index](box);
}

BoxScript::Action Press(const std::string& caption) {
  // The click is posted, not sent, so the box's own loop handles it after Answer returns.
  return [caption](HWND box) {
    for (HWND b : window_robot::Buttons(box))
      if (window_robot::WindowText(b) == caption) PostMessageA(b, BM_CLICK, 0, 0);
  };
}

BoxScript::Action Escape() {
  return [](HWND box) { PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0); };
}

BoxScript::Action CloseBox() {
  return [](HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

// ---- CycleTest --------------------------------------------------------------------------------

std::vector<TInstallCall>& CycleTest::Calls() {
  static std::vector<TInstallCall> calls;
  return calls;
}

bool& CycleTest::InstallResult() {
  static bool result = true;
  return result;
}

// The product path is set before the recording installer is hooked, so every recorded call can
// check whether the product is running.
void CycleTest::SetUp() {
  AgentTest::SetUp();
  productDir_ = agentDir_ + "Acme Tools\\";
  ASSERT_TRUE(ForceDirectories(productDir_));
  ASSERT_TRUE(CopyFileA((ExeDir(true) + "product.exe").c_str(), ProductPath().c_str(), FALSE));
  InstalledProduct() = ProductPath();
  Calls().clear();
  InstallResult() = true;
  SetUpdateInstaller(&RecordingInstaller);
  Notes().clear();
  host_ = MakeHost();
  ASSERT_TRUE(host_);
  // Clearing Notes() before the host exists means only this test's notifications are kept.
  SetHostWindow(host_, HostMessage);
}

void CycleTest::TearDown() {
  // The agent is unhooked from the host before the window is destroyed, so it is left with no
  // stale handle.
  SetHostWindow(nullptr, 0);
  DestroyWindow(host_);
  // Clearing the record variable keeps fake engines started later from writing into this test's
  // decoy record.
  SetEnvironmentVariableA(RecordVariable, nullptr);
  SetUpdateInstaller(nullptr);
  // The cycle may have started the product again itself.
  KillProcess(ProductPath(), true);
  for (auto& product : products_) {
    if (product->Running()) TerminateProcess(product->process.get(), 1);
    product->WaitEnd(5000);
  }
  // The waits come before AgentTest::TearDown, so no product process is still running when the
  // base teardown starts.
  WaitProcessEnd(ProductPath(), 3000);
  products_.clear();
  AgentTest::TearDown();
}

void CycleTest::Settings(const std::string& extra) {
  // TargetDir drops the trailing backslash: "...\Acme Tools\" becomes "...\Acme Tools".
  ASSERT_TRUE(WriteSettings("[OriginalSetup]\nVersionOriginal=5\n[Directories]\nTargetDir=" +
                            productDir_.substr(0, productDir_.size() - 1) + "\n" + extra));
}

void CycleTest::Info(const std::string& extra) {
  // The location only has to be set: test mode takes files from the source folder.
  ASSERT_TRUE(
      WriteInfo("[NewSetup]\nDownloadURL_UPDATE=http://127.0.0.1:9/\n"
                "NameOfUpdateFile=Update.exe\nVersionNew=7\nProgramName=Acme\n"
                "RunningProcess=<InstallDir>product.exe\n" +
                extra));
}

void CycleTest::OfferUpdate(const std::string& name) {
  ASSERT_TRUE(agent_download::WriteBytes(sourceDir_ + name,
                                         agent_download::UpdatePackage(agent_download::Identity)));
}

TProduct& CycleTest::StartProduct(const std::string& options) {
  auto product = std::make_unique<TProduct>();
  product->path = ProductPath();
  // Each started product gets its own record file by index: product0.rec, then product1.rec.
  product->record = agentDir_ + "product" + std::to_string(products_.size()) + ".rec";
  RunProduct(*product, options);
  products_.push_back(std::move(product));
  return *products_.back();
}

std::string CycleTest::PlaceDecoy() {
  const std::string record = agentDir_ + "decoy.rec";
  EXPECT_TRUE(CopyFileA((ExeDir(true) + "fake_engine.exe").c_str(),
                        (agentDir_ + "Acme.exe").c_str(), FALSE));
  SetEnvironmentVariableA(RecordVariable, record.c_str());
  return record;
}

HWND CycleTest::MakeRecordingWindow() { return MakeHost(); }

bool CycleTest::ProductRunning() const { return IsProcessRunning(ProductPath()); }

int CycleTest::ProductProcesses() {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  // Counts every process named product.exe, ignoring case and whatever folder it runs from.
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry))
    count += lstrcmpiA(entry.szExeFile, "product.exe") == 0;
  return count;
}

std::vector<std::string> CycleTest::HostNotes() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return Notes();
}

}  // namespace agent_cycle
