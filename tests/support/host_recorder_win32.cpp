// Plays a host program of the auto-update agent in end-to-end tests: a hidden window whose
// handle and message it hands to the plain agent as "/WM_MSG=<hwnd>:<message>", which records
// every notification it receives (code, value), sends agent codes (WM_USER+101) to the copy's
// window and records the replies. Usage is in tests/support/README.md.
#include <windows.h>

#include <string>
#include <vector>

#include "support_win32.h"

namespace {

const char kRecorderClass[] = ".OxHostRecorder.";
constexpr UINT kAgentMsg = WM_USER + 101;
constexpr UINT kDefaultMessage = WM_USER + 300;
// A registration brings 50 (the copy's window) and then 51 (the agent message number).
constexpr WPARAM kCopyWindowCode = 50;
constexpr WPARAM kAgentMessageCode = 51;
constexpr UINT kSendTimeoutMs = 5000;

struct Recorder {
  std::string out, stopFile, copyClass;
  std::vector<std::string> sends;  // "CODE:VALUE"
  UINT message = kDefaultMessage;
  DWORD deadline = 0;
  long long endOn = -1;
  bool sent = false;
  HWND copy = nullptr;
};

Recorder* g_recorder = nullptr;

void Record(const std::string& line) { support::AppendToFile(g_recorder->out, line + "\n"); }

std::string Num(unsigned long long v) { return std::to_string(v); }

// Each "CODE:VALUE" once, synchronously, with the answer recorded (a copy that hangs must not
// hang the recorder: the send gives up after a while and records the failure).
void SendCodes(HWND copy) {
  if (g_recorder->sent || g_recorder->sends.empty()) return;
  g_recorder->sent = true;
  for (const std::string& send : g_recorder->sends) {
    size_t colon = send.find(':');
    long code = std::strtol(send.substr(0, colon).c_str(), nullptr, 0);
    long value = colon == std::string::npos ? 0 : std::strtol(send.c_str() + colon + 1, nullptr, 0);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(copy, kAgentMsg, (WPARAM)code, (LPARAM)value, SMTO_ABORTIFHUNG,
                            kSendTimeoutMs, &result))
      Record("reply=" + std::to_string(code) + "," + std::to_string(value) + "," +
             std::to_string((long)(LONG)result));
    else
      Record("send_failed=" + std::to_string(code) + "," + std::to_string(value));
  }
}

void OnNotify(HWND hwnd, WPARAM code, LPARAM value) {
  Record("notify=" + Num(code) + "," + Num((unsigned long)value));
  if (code == kCopyWindowCode) g_recorder->copy = (HWND)value;
  if (code == kAgentMessageCode && g_recorder->copy) SendCodes(g_recorder->copy);
  if (g_recorder->endOn >= 0 && (long long)code == g_recorder->endOn) DestroyWindow(hwnd);
}

void OnTimer(HWND hwnd) {
  if (!g_recorder->copyClass.empty() && !g_recorder->sent) {
    if (HWND copy = FindWindowA(g_recorder->copyClass.c_str(), nullptr)) SendCodes(copy);
  }
  bool stop = !g_recorder->stopFile.empty() && support::FileExists(g_recorder->stopFile);
  if ((long)(g_recorder->deadline - GetTickCount()) <= 0) stop = true;
  if (stop) DestroyWindow(hwnd);
}

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_recorder && msg == g_recorder->message) {
    OnNotify(hwnd, wp, lp);
    return 0;
  }
  switch (msg) {
    case WM_TIMER:
      OnTimer(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The command that registers this window: --agent=PATH gets "/WM_MSG=" added, --run=COMMAND
// has "{hwnd}" and "{message}" replaced.
std::string StartCommand(const support::Args& args, HWND hwnd, UINT message) {
  std::string window = Num((ULONG_PTR)hwnd), number = Num(message);
  if (args.Has("--agent"))
    return "\"" + args.Value("--agent") + "\" /WM_MSG=" + window + ":" + number;
  std::string command = args.Value("--run");
  return ReplaceAll(ReplaceAll(command, "{hwnd}", window), "{message}", number);
}

bool Start(const std::string& command) {
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  Recorder recorder;
  recorder.out = args.Value("--out");
  recorder.stopFile = args.Value("--stop-file");
  recorder.copyClass = args.Value("--copy-class");
  recorder.sends = args.Values("--send");
  recorder.message = (UINT)args.Int("--message", kDefaultMessage);
  recorder.deadline = GetTickCount() + (DWORD)args.Int("--timeout-ms", 60000);
  recorder.endOn = args.Int("--end-on", -1);
  if (recorder.out.empty()) return 4;
  g_recorder = &recorder;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RecorderProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kRecorderClass;
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowExA(0, kRecorderClass, "Host recorder", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                              100, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  SetTimer(hwnd, 1, 50, nullptr);
  support::WriteBytes(recorder.out, "", false);
  Record("hwnd=" + Num((ULONG_PTR)hwnd));
  Record("message=" + Num(recorder.message));
  std::string command = StartCommand(args, hwnd, recorder.message);
  if (!command.empty()) {
    Record("command=" + support::Escape(command));
    Record(std::string("started=") + (Start(command) ? "1" : "0"));
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  Record("end=1");
  g_recorder = nullptr;
  return 0;
}
