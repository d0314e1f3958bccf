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
