// Plays the user in end-to-end tests: waits for a top-level window of a class ("OxMsgBox" by
// default), records what it shows (title, text, buttons, rectangles, styles, focus) and answers
// it by a short script, box after box. Keys are posted to the window that has the keyboard
// focus in the box's thread, which is where a typed key would arrive, so the box's own key
// handling is what gets tested. Usage is in tests/support/README.md.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "support_win32.h"

namespace {

enum ExitCode { kOk = 0, kNoBox = 1, kNotClosed = 2, kActionFailed = 3, kBadArgs = 4 };

struct Child {
  HWND hwnd = nullptr;
  std::string cls, text;
  RECT rect = {};
  LONG style = 0, exStyle = 0;
  int id = 0;
};

struct Snapshot {
  std::string title, editClass, text, focus, focusClass;
  RECT window = {}, client = {};
  LONG style = 0, exStyle = 0;
  bool visible = false;
  std::vector<Child> children;

  int ButtonCount() const {
    int n = 0;
    for (const auto& c : children) n += lstrcmpiA(c.cls.c_str(), "BUTTON") == 0;
    return n;
  }
};

DWORD g_start = GetTickCount();
DWORD Elapsed() { return GetTickCount() - g_start; }

// The text of a window of another process: WM_GETTEXT is copied across processes, while
// GetWindowText would only read the stored title.
std::string WindowText(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
    return "";
  if (length > (1u << 20)) length = 1u << 20;
  std::vector<char> buf(length + 1);
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), (LPARAM)buf.data(), SMTO_ABORTIFHUNG,
                           2000, &copied))
    return "";
  return std::string(buf.data(), copied < buf.size() ? copied : 0);
}

std::string ClassOf(HWND hwnd) {
  char buf[256] = {};
  int n = GetClassNameA(hwnd, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

bool IsEditClass(const std::string& cls) {
  return _strnicmp(cls.c_str(), "RICHEDIT", 8) == 0 || lstrcmpiA(cls.c_str(), "EDIT") == 0;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  auto& children = *(std::vector<Child>*)lp;
  Child c;
  c.hwnd = hwnd;
  c.cls = ClassOf(hwnd);
  c.text = WindowText(hwnd);
  GetWindowRect(hwnd, &c.rect);
  MapWindowPoints(nullptr, GetParent(hwnd), (POINT*)&c.rect, 2);
  c.style = GetWindowLongA(hwnd, GWL_STYLE);
  c.exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
  c.id = GetDlgCtrlID(hwnd);
  children.push_back(c);
  return TRUE;
}

HWND FocusOf(HWND box) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

Snapshot Take(HWND box) {
  Snapshot s;
  s.title = WindowText(box);
  GetWindowRect(box, &s.window);
  GetClientRect(box, &s.client);
  s.style = GetWindowLongA(box, GWL_STYLE);
  s.exStyle = GetWindowLongA(box, GWL_EXSTYLE);
  s.visible = IsWindowVisible(box) != 0;
  EnumChildWindows(box, CollectChild, (LPARAM)&s.children);
  HWND focus = FocusOf(box);
  for (const auto& c : s.children) {
    if (s.editClass.empty() && IsEditClass(c.cls)) s.editClass = c.cls, s.text = c.text;
    if (c.hwnd == focus) s.focus = c.text, s.focusClass = c.cls;
  }
  return s;
}

std::string ChildText(const Child& c) {
  return c.cls + "|" + std::to_string(c.id) + "|" + support::RectText(c.rect) + "|" +
         support::Hex((DWORD)c.style) + "|" + support::Hex((DWORD)c.exStyle) + "|" +
         support::Escape(c.text);
}

std::string Describe(const Snapshot& s) {
  using support::Escape;
  std::string t = "title=" + Escape(s.title) + "\nwindow=" + support::RectText(s.window) +
      "\nclient=" + support::RectText(s.client) + "\nstyle=" + support::Hex((DWORD)s.style) +
      "\nexstyle=" + support::Hex((DWORD)s.exStyle) + "\nvisible=" + (s.visible ? "1" : "0") +
      "\nedit_class=" + s.editClass + "\ntext=" + Escape(s.text) + "\n";
  for (const auto& c : s.children) t += "child=" + ChildText(c) + "\n";
  for (const auto& c : s.children)
    if (lstrcmpiA(c.cls.c_str(), "BUTTON") == 0) t += "button=" + Escape(c.text) + "\n";
  return t + "focus=" + Escape(s.focus) + "\nfocus_class=" + s.focusClass + "\n";
}

// Waits for the box to be fully built: visible, with buttons, and unchanged for a few polls
// (a box is created tiny, then filled, sized and shown). A window without buttons (or a
// hidden one) is taken after settleMs all the same.
Snapshot Settle(HWND box, DWORD settleMs) {
  DWORD start = GetTickCount();
  std::string last;
  int stable = 0;
  Snapshot s;
  while (IsWindow(box)) {
    s = Take(box);
    std::string now = Describe(s);
    stable = now == last ? stable + 1 : 0;
    last = now;
    DWORD waited = GetTickCount() - start;
    bool complete = (s.visible && s.ButtonCount() > 0) || waited > settleMs;
    if ((stable >= 3 && complete) || waited > settleMs + 3000) break;
    Sleep(50);
  }
  return s;
}

HWND FindBox(const std::string& cls, const std::set<HWND>& handled, DWORD deadline) {
  for (;;) {
    HWND found = nullptr;
    while ((found = FindWindowExA(nullptr, found, cls.c_str(), nullptr)))
      if (!handled.count(found)) return found;
    if ((long)(deadline - GetTickCount()) <= 0) return nullptr;
    Sleep(25);
  }
}

bool WaitGone(HWND box, DWORD ms) {
  DWORD start = GetTickCount();
  while (IsWindow(box)) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
  return true;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string Normalised(const std::string& caption) {
  std::string out;
  for (char c : caption)
    if (c != '&') out += support::Upper(c);
  return out;
}

HWND FindButton(HWND box, const std::string& caption) {
  Snapshot s = Take(box);
  for (int exact = 1; exact >= 0; --exact) {
    for (const auto& c : s.children) {
      if (lstrcmpiA(c.cls.c_str(), "BUTTON") != 0) continue;
      if (exact ? c.text == caption : Normalised(c.text) == Normalised(caption)) return c.hwnd;
    }
  }
  return nullptr;
}

// Where a typed key arrives: the focused window when it belongs to the box, else the box.
HWND KeyTarget(HWND box) {
  HWND focus = FocusOf(box);
  return focus && (focus == box || IsChild(box, focus)) ? focus : box;
}

UINT NamedKey(const std::string& name) {
  static const struct { const char* name; UINT vk; } keys[] = {
      {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
      {"TAB", VK_TAB},      {"SPACE", VK_SPACE},   {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},
      {"UP", VK_UP},        {"DOWN", VK_DOWN}};
  for (const auto& k : keys)
    if (lstrcmpiA(name.c_str(), k.name) == 0) return k.vk;
  if (name.size() == 1) return (unsigned char)support::Upper(name[0]);
  char* end = nullptr;
  unsigned long vk = std::strtoul(name.c_str(), &end, 0);
  return (end && *end == 0 && vk < 256) ? (UINT)vk : 0;
}

void PostKey(HWND target, UINT vk) {
  LPARAM scan = (LPARAM)MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) << 16;
  PostMessageA(target, WM_KEYDOWN, vk, 1 | scan);
  PostMessageA(target, WM_KEYUP, vk, 1 | scan | (1u << 30) | (1u << 31));
}

bool ClickButton(HWND box, const std::string& caption, bool byMessage) {
  HWND button = FindButton(box, caption);
  if (!button) return false;
  if (byMessage) return PostMessageA(button, BM_CLICK, 0, 0);
  return PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                      (LPARAM)button);
}

// "MSG:WPARAM:LPARAM" (numbers, decimal or 0x hex) for the post and send steps.
bool ParseMessage(const std::string& arg, UINT& msg, WPARAM& wp, LPARAM& lp) {
  auto parts = Split(arg, ':');
  if (parts.size() != 3) return false;
  unsigned long long v[3];
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    v[i] = std::strtoull(parts[i].c_str(), &end, 0);
    if (parts[i].empty() || !end || *end) return false;
  }
  msg = (UINT)v[0], wp = (WPARAM)v[1], lp = (LPARAM)v[2];
  return true;
}

bool SendAndNote(HWND box, const std::string& arg, std::string& note) {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  DWORD_PTR reply = 0;
  if (!ParseMessage(arg, msg, wp, lp) ||
      !SendMessageTimeoutA(box, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &reply))
    return false;
  note = "reply=" + std::to_string((long long)(LONG_PTR)reply) + "\n";
  return true;
}

bool PostParsed(HWND box, const std::string& arg) {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  return ParseMessage(arg, msg, wp, lp) && PostMessageA(box, msg, wp, lp);
}

// The children as they are now (a window that keeps changing, as a progress line does), each
// as "read=N|child", N counting the reads of this box from 1.
bool ReadChildren(HWND box, std::string& note) {
  static std::string lastBox;
  static int reads = 0;
  std::string id = support::Hex((ULONG_PTR)box);
  reads = id == lastBox ? reads + 1 : 1;
  lastBox = id;
  Snapshot s = Take(box);
  for (const auto& c : s.children)
    note += "read=" + std::to_string(reads) + "|" + ChildText(c) + "\n";
  return true;
}

// One script step; false when it could not be delivered. A step may add a line to note.
bool RunAction(HWND box, const std::string& action, std::string& note) {
  size_t colon = action.find(':');
  std::string verb = action.substr(0, colon);
  std::string arg = colon == std::string::npos ? "" : action.substr(colon + 1);
  if (verb == "wait" || verb == "leave" || verb.empty()) return true;
  if (verb == "close") return PostMessageA(box, WM_CLOSE, 0, 0);
  if (verb == "sleep") return Sleep(std::strtoul(arg.c_str(), nullptr, 10)), true;
  if (verb == "button") return ClickButton(box, arg, false);
  if (verb == "click") return ClickButton(box, arg, true);
  if (verb == "post") return PostParsed(box, arg);
  if (verb == "send") return SendAndNote(box, arg, note);
  if (verb == "read") return ReadChildren(box, note);
  if (verb == "char" && arg.size() == 1)
    return PostMessageA(KeyTarget(box), WM_CHAR, (unsigned char)arg[0], 1);
  if (verb == "key" || verb == "vk") {
    UINT vk = NamedKey(arg);
    if (vk) PostKey(KeyTarget(box), vk);
    return vk != 0;
  }
  return false;
}

struct Options {
  std::string cls, out;
  DWORD timeoutMs, closeTimeoutMs, gapMs, settleMs;
  std::vector<std::string> scripts;
  int count;
};

// Records and answers one box; returns the exit code for it.
int HandleBox(const Options& o, HWND box, int index, const std::string& script, DWORD deadline) {
  DWORD seen = Elapsed();
  Snapshot s = Settle(box, o.settleMs);
  std::string block = "box=" + std::to_string(index) + "\nseen_ms=" + std::to_string(seen) +
                      "\nhwnd=" + support::Hex((ULONG_PTR)box) + "\nclass=" + o.cls + "\n" +
                      Describe(s) + "script=" + support::Escape(script) + "\n";
  int code = kOk;
  std::string last = "wait";
  for (const auto& action : Split(script, ',')) {
    if (!IsWindow(box)) break;
    last = action.empty() ? "wait" : action;
    std::string note;
    if (!RunAction(box, action, note)) {
      block += "error=action failed: " + support::Escape(action) + "\n";
      code = kActionFailed;
      break;
    }
    block += "action=" + support::Escape(action) + "\n" + note;
    Sleep(o.gapMs);
  }
  // "wait" leaves the box to close itself (a time-out, another party); "leave" does not wait.
  DWORD left = (long)(deadline - GetTickCount()) > 0 ? deadline - GetTickCount() : 0;
  DWORD closeWait = last == "leave" ? 0 : last == "wait" ? left : o.closeTimeoutMs;
  bool closed = WaitGone(box, closeWait);
  if (!closed && code == kOk && last != "leave") code = kNotClosed;
  block += std::string("closed=") + (closed ? "1" : "0") +
           "\nclosed_ms=" + std::to_string(Elapsed() - seen) + "\nend=1\n";
  support::AppendToFile(o.out, block);
  return code;
}

int RunScripts(const Options& o) {
  std::set<HWND> handled;
  DWORD deadline = GetTickCount() + o.timeoutMs;
  for (int i = 0; i < o.count; ++i) {
    HWND box = FindBox(o.cls, handled, deadline);
    if (!box) {
      support::AppendToFile(o.out, "result=timeout\nboxes=" + std::to_string(i) + "\n");
      return kNoBox;
    }
    handled.insert(box);
    const std::string& script = o.scripts[(size_t)i < o.scripts.size() ? i : o.scripts.size() - 1];
    int code = HandleBox(o, box, i, script, deadline);
    if (code != kOk) {
      support::AppendToFile(o.out, "result=failed\nboxes=" + std::to_string(i + 1) + "\n");
      return code;
    }
  }
  support::AppendToFile(o.out, "result=ok\nboxes=" + std::to_string(o.count) + "\n");
  return kOk;
}

// "--probe": is there such a window (within the time-out)? "--wait-gone": has it gone?
int Probe(const Options& o, bool wantGone) {
  DWORD deadline = GetTickCount() + o.timeoutMs;
  for (;;) {
    bool present = FindWindowA(o.cls.c_str(), nullptr) != nullptr;
    if (present != wantGone) return kOk;
    if ((long)(deadline - GetTickCount()) <= 0) return kNoBox;
    Sleep(25);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  Options o;
  o.cls = args.Value("--class", "OxMsgBox");
  o.out = args.Value("--out");
  o.timeoutMs = (DWORD)args.Int("--timeout-ms", 20000);
  o.closeTimeoutMs = (DWORD)args.Int("--close-timeout-ms", 5000);
  o.gapMs = (DWORD)args.Int("--gap-ms", 150);
  o.settleMs = (DWORD)args.Int("--settle-ms", 2000);
  if (args.Has("--probe")) return Probe(o, false);
  if (args.Has("--wait-gone")) return Probe(o, true);
  o.scripts = Split(args.Value("--script", "wait"), ';');
  o.count = (int)args.Int("--count", (long long)o.scripts.size());
  if (o.out.empty() || o.count < 1) return kBadArgs;
  if (!support::WriteBytes(o.out, "", false)) return kBadArgs;
  return RunScripts(o);
}
