#pragma once
// Diagnostic output. The console channel: text goes through a 128-byte driver buffer, each
// flushed piece to DebugOut (the ".OxDebug." viewer window and/or the debug file, by DebugMode).
// The agent log: one time-stamped line per event, only when AgentLogEnabled.
#include <string>
#include <string_view>

void BindConsole();                        // once at start, before anything writes
void ConsoleWrite(std::string_view text);  // buffered; delivered in pieces of <= 128 bytes
void ConsoleFlush();
void ConsoleLine(std::string_view text);     // text, newline, flush
void ConsolePidLine(std::string_view text);  // process id, text, newline, flush
void DebugOut(const std::string& text);

// 0 viewer only, 1 debug file only, 2 both, any other value nothing.
constexpr int DebugMode = 0;
constexpr const char* DebugFileName = "C:\\ProgramData\\_oxdebug.txt";
// DebugOut with an explicit mode and debug file (DebugOut passes DebugMode and DebugFileName).
void DebugOutTo(const std::string& text, int mode, const std::string& debugFile);
// Every line end (CR LF, lone CR, lone LF) as CR LF.
std::string CrLfLineEnds(const std::string& text);

void SetAgentLogEnabled(bool enabled);
bool AgentLogEnabled();
void SetLogIndent(const std::string& indent);
void LogLine(const std::string& message);
std::string AgentLogFileName();
// The log line without its CR LF, for a given time stamp and thread id (tested on its own).
std::string FormatLogLine(const std::string& timestamp, unsigned threadId,
                          const std::string& indent, const std::string& message);

void ReportException(const std::string& method, const std::string& remark,
                     const std::string& errorMessage);
