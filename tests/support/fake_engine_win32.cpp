// Stands in for the setup engine in end-to-end tests. It records how it was started (command
// line, folder, own path, the files beside it, whether the hand-over atom is there) to the
// file named by ONDRIX_ENGINE_RECORD, then behaves as its own "--" options say. The stub's
// switches all start with "/", so the two never clash. Usage is in tests/support/README.md.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_box_win32.h"
#include "support_win32.h"

namespace {

const char kAtomPrefix[] = "JtwpMkjvfwGglgVwcnqDeEsbsny";
const char kDialogClassPrefix[] = ".SDialog_Class_Name.";

// The "/TH_ID=" value the stub passes; "--token=" stands in for it when no stub is involved.
std::string Token(const support::Args& args) {
  if (args.Has("--token")) return args.Value("--token");
  for (const auto& t : args.Tokens())
    if (t.rfind("/TH_ID=", 0) == 0) return t.substr(7);
  return "";
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FolderListing(const std::string& folder) {
  std::vector<std::string> lines;
  WIN32_FIND_DATAA data;
  UniqueFindHandle find(FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return "";
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    lines.push_back((isDir ? "dir=" : "file=") + support::Escape(name) + "\n");
  } while (FindNextFileA(find.get(), &data));
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& l : lines) text += l;
  return text;
}

std::string CurrentFolder() {
  char buf[MAX_PATH * 4] = {};
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return std::string(buf, n < sizeof buf ? n : 0);
}

// Looks for the hand-over atom and, when asked, removes it the way the engine signals that
// it took over.
std::string AtomLines(const support::Args& args, const std::string& token) {
  std::string name = kAtomPrefix + token;
  ATOM atom = token.empty() ? 0 : GlobalFindAtomA(name.c_str());
  std::string text = "atom_name=" + name + "\natom_present=" + (atom ? "1" : "0") + "\n";
  if (atom && args.Has("--remove-atom")) {
    GlobalDeleteAtom(atom);
    text += std::string("atom_removed=") + (GlobalFindAtomA(name.c_str()) ? "0" : "1") + "\n";
  }
  return text;
}

std::string Record(const support::Args& args, const std::string& token) {
  std::string exe = support::ModulePath();
  std::string text = "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
  text += "cmdline=" + support::Escape(GetCommandLineA()) + "\n";
  text += "cwd=" + support::Escape(CurrentFolder()) + "\n";
  text += "exe=" + support::Escape(exe) + "\n";
  text += "token=" + support::Escape(token) + "\n";
  text += AtomLines(args, token);
  for (const auto& t : args.Tokens()) text += "arg=" + support::Escape(t) + "\n";
  for (const auto& name : args.Values("--env")) {
    char value[4096] = {};
    DWORD n = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
    text += "env=" + name + "=" + (n && n < sizeof value ? support::Escape(value) : "") + "\n";
  }
  text += FolderListing(FolderOf(exe));
  return text + "end=1\n";
}

void WriteRecord(const support::Args& args, const std::string& token) {
  std::string path = args.Value("--record");
  if (path.empty()) {
    char buf[MAX_PATH * 4] = {};
    DWORD n = GetEnvironmentVariableA("ONDRIX_ENGINE_RECORD", buf, sizeof buf);
    if (n && n < sizeof buf) path = buf;
  }
  if (path.empty() || args.Has("--no-record")) return;
  support::WriteBytes(path, Record(args, token), args.Has("--append-record"));
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Keeps a window of the engine dialog class for the given time, as an engine keeps its
// dialog open; the stub waits for it.
void KeepDialog(const std::string& className, const std::string& title, UINT ms) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DialogProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = className.c_str();
  if (!RegisterClassA(&wc)) return;
  HWND hwnd = CreateWindowExA(0, className.c_str(), title.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 120, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!hwnd) return;
  SetTimer(hwnd, 1, ms ? ms : 1, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Starts a copy of this program that holds the dialog window, so that the window outlives
// the process the stub started.
bool StartDetachedDialog(const std::string& className, long long ms) {
  std::string cmd = "\"" + support::ModulePath() + "\" --no-record \"--dialog-class=" +
                    className + "\" --dialog-ms=" + std::to_string(ms);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // An engine that hands its dialog to another process has that dialog on screen before it
  // ends; without this wait the stub could see neither process nor window and rightly go on.
  for (int i = 0; i < 1000 && !FindWindowA(className.c_str(), nullptr); ++i) Sleep(10);
  return true;
}

// Hands over the way an engine that passes the work to a successor does: a detached copy of
// this program removes the atom `ms` after it started, when this process has long ended.
bool StartLateAtomRemoval(const std::string& token, long long ms) {
  std::string cmd = "\"" + support::ModulePath() + "\" --no-record --token=" + token +
                    " --remove-atom-late-ms=" + std::to_string(ms);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

int RemoveAtomLate(const std::string& token, long long ms) {
  Sleep((DWORD)ms);
  ATOM atom = GlobalFindAtomA((kAtomPrefix + token).c_str());
  if (atom) GlobalDeleteAtom(atom);
  return 0;
}

void WaitForFile(const std::string& path, long long timeoutMs) {
  DWORD start = GetTickCount();
  while (!support::FileExists(path) && (long long)(GetTickCount() - start) < timeoutMs)
    Sleep(50);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  for (const auto& name : args.Values("--add-atom")) GlobalAddAtomA(name.c_str());
  std::string token = Token(args);
  if (args.Has("--remove-atom-late-ms"))
    return RemoveAtomLate(token, args.Int("--remove-atom-late-ms", 0));
  WriteRecord(args, token);
  if (args.Has("--hand-over-ms")) StartLateAtomRemoval(token, args.Int("--hand-over-ms", 0));
  int exitCode = (int)args.Int("--exit", 0);
  // By bare name, as a program that imports a library does: shows which copy the loader takes.
  if (args.Has("--load-library")) LoadLibraryA(args.Value("--load-library").c_str());
  if (args.Has("--sleep-ms")) Sleep((DWORD)args.Int("--sleep-ms", 0));
  if (args.Has("--wait-file"))
    WaitForFile(args.Value("--wait-file"), args.Int("--wait-timeout-ms", 60000));
  if (args.Has("--dialog-ms")) {
    std::string cls = args.Value("--dialog-class", kDialogClassPrefix + token);
    if (args.Has("--detach")) StartDetachedDialog(cls, args.Int("--dialog-ms", 0));
    else KeepDialog(cls, args.Value("--dialog-title", "Fake engine"),
                    (UINT)args.Int("--dialog-ms", 0));
  }
  if (args.Has("--show-box")) {
    std::string text = support::Unescape(args.Value("--show-box"));
    exitCode = fake_box::Show(args.Value("--box-class", "OxMsgBox"),
                              args.Value("--box-title", "Fake box"), text,
                              (int)args.Int("--box-focus", 0));
  }
  return exitCode;
}
