#include "util/debug_log_win32.h"

#include <windows.h>

#include <utility>

#include "util/critical_section_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

constexpr size_t ConsolePieceSize = 128;
constexpr const char* ViewerClass = ".OxDebug.";
constexpr const char* ViewerMessageName = ".Ox_DebugMsg.";
// A viewer that stops answering must not stall the program it watches.
constexpr UINT ViewerTimeoutMs = 5000;

struct ConsoleState {
  CriticalSection lock;
  std::string buffer;
  UINT viewerMessage = 0;
  // A viewer window that did not answer in time: any program can register the viewer's class,
  // and one that never answers would otherwise cost every later console line the whole wait.
  HWND silentViewer = nullptr;
};

// Never destroyed: code that runs during process exit may still write console lines.
ConsoleState& Console() {
  static ConsoleState& state = *new ConsoleState;
  return state;
}

UINT ViewerMessage() {
  ConsoleState& console = Console();
  if (console.viewerMessage == 0) console.viewerMessage = RegisterWindowMessageA(ViewerMessageName);
  return console.viewerMessage;
}

// Takes the buffered text out before delivering it: a viewer that answers slowly lets sent
// messages reach our windows, and their console lines then start a fresh buffer.
void DeliverBuffer() {
  ConsoleState& console = Console();
  LockGuard guard(console.lock);
  if (console.buffer.empty()) return;
  std::string piece = std::exchange(console.buffer, std::string());
  DebugOut(piece);
}

void SendToViewer(const std::string& text) {
  HWND viewer = FindWindowA(ViewerClass, nullptr);
  if (viewer == nullptr || viewer == Console().silentViewer) return;
  UINT message = ViewerMessage();
  // An atom holds at most 255 characters; DebugOut may be called directly with more.
  for (size_t pos = 0; pos < text.size(); pos += ConsolePieceSize) {
    std::string part = text.substr(pos, ConsolePieceSize);
    ATOM atom = GlobalAddAtomA(part.c_str());
    if (atom == 0) continue;
    DWORD_PTR answer = 0;
    const bool answered = SendMessageTimeoutA(viewer, message, 1, atom,
                                              SMTO_NORMAL | SMTO_ABORTIFHUNG, ViewerTimeoutMs,
                                              &answer) != 0;
    GlobalDeleteAtom(atom);
    if (!answered) {
      Console().silentViewer = viewer;
      return;
    }
  }
}

std::string LocaleSeparator(LCTYPE type, const char* fallback) {
  char buffer[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) > 1) return buffer;
  return fallback;
}

struct AgentLogState {
  bool enabled = false;
  std::string indent = "   ";
  std::string fileName;
};

AgentLogState& AgentLog() {
  static AgentLogState state;
  return state;
}

std::string LogTimestampNow() {
  static const std::string dateSep = LocaleSeparator(LOCALE_SDATE, "/");
  static const std::string timeSep = LocaleSeparator(LOCALE_STIME, ":");
  return LogTimestamp(false, -1, dateSep[0], timeSep[0]);
}

}  // namespace

void BindConsole() {
  Console();
  ViewerMessage();
}

void ConsoleWrite(std::string_view text) {
  ConsoleState& console = Console();
  LockGuard guard(console.lock);
  while (!text.empty()) {
    size_t room = ConsolePieceSize - console.buffer.size();
    size_t take = text.size() < room ? text.size() : room;
    console.buffer.append(text.substr(0, take));
    text.remove_prefix(take);
    if (console.buffer.size() >= ConsolePieceSize) DeliverBuffer();
  }
}

void ConsoleFlush() { DeliverBuffer(); }

void ConsoleLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\n");
  ConsoleFlush();
}

void ConsolePidLine(std::string_view text) {
  ConsoleWrite(IntToStr(GetCurrentProcessId()));
  ConsoleLine(text);
}

std::string CrLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void DebugOutTo(const std::string& text, int mode, const std::string& debugFile) {
  if (mode == 1 || mode == 2) AppendText(debugFile, CrLfLineEnds(text), false, 0);
  if (mode == 0 || mode == 2) SendToViewer(text);
}

void DebugOut(const std::string& text) { DebugOutTo(text, DebugMode, DebugFileName); }

void SetAgentLogEnabled(bool enabled) { AgentLog().enabled = enabled; }

bool AgentLogEnabled() { return AgentLog().enabled; }

void SetLogIndent(const std::string& indent) { AgentLog().indent = indent; }

std::string AgentLogFileName() {
  AgentLogState& log = AgentLog();
  if (log.fileName.empty()) {
    std::string name = ExtractFileName(ExeFile());
    std::string prefix = StartsWith(name, "X_") ? "" : "X_";
    log.fileName = ExeDir(true) + prefix + FileBaseName(name, false) + ".log";
  }
  return log.fileName;
}

std::string FormatLogLine(const std::string& timestamp, unsigned threadId,
                          const std::string& indent, const std::string& message) {
  std::string id = IntToStr(threadId);
  if (id.size() < 5) id.insert(0, 5 - id.size(), ' ');
  return timestamp + " " + id + indent + message;
}

void LogLine(const std::string& message) {
  AgentLogState& log = AgentLog();
  if (!log.enabled) return;
  std::string line =
      FormatLogLine(LogTimestampNow(), GetCurrentThreadId(), log.indent, message) + "\r\n";
  // The agent's folder is the product's: a link planted at the log's name is never written
  // through (the line is dropped instead).
  AppendToPlainFile(AgentLogFileName(), line);
}

void ReportException(const std::string& method, const std::string& remark,
                     const std::string& errorMessage) {
  std::string line = " --- ";
  const std::pair<const char*, const std::string*> parts[] = {
      {"Method = ", &method}, {"Remark = ", &remark}, {"ErrMsg = ", &errorMessage}};
  for (const auto& [label, value] : parts) {
    if (!value->empty()) line += std::string(" [ ") + label + *value + " ] ";
  }
  ConsoleLine(line);
}
