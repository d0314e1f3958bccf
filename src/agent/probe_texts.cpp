// Probe texts.
#include "agent/probe_texts.h"

#include "util/text.h"

const char* const TestModeNote =
    "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";

std::string CheckQuestionText(const TCheckQuestion& q) {
  bool local = q.location.size() < 2 || q.location[1] == ':';
  std::string text = q.s22 + (local ? "" : q.s23) + q.s24;
  if (q.testMode) text += TestModeNote;
  return ReplaceAll(text, "PROG_NAME", q.programName);
}

TManualReport ManualCheckReport(const TManualFacts& f) {
  // Only outside test mode are connection and then information-file errors reported; otherwise s21
  // follows, with stage and reason added in developer mode.
  if (!f.testMode && !f.connected) {
    std::string text = f.s2;
    if (!f.connectionReason.empty()) text += "<P><P>" + f.connectionReason;
    return {mrNoConnection, text};
  }
  if (!f.testMode && !f.infoError.empty()) return {mrInfoError, f.infoError};
  std::string text = f.s21;
  if (f.developerMode) text += "<P><P>(" + IntToStr(f.stage) + " - " + f.reason + ")   ";
  return {mrNothingFound, text};
}
