#pragma once
// The texts of a probe on plain values: the question before a check and what a manual check
// that found nothing tells the user.
#include <string>

// Appended to the question before a check while test mode holds.
extern const char* const TestModeNote;

struct TCheckQuestion {
  std::string s22, s23, s24;
  std::string location;     // where the check will look: the test location or the update URL
  bool testMode = false;
  std::string programName;  // replaces "PROG_NAME"
};

// s22 + s23 + s24 + note. s23 speaks of the web, so a local location ("C:..." or too short to
// be a URL) leaves it out.
std::string CheckQuestionText(const TCheckQuestion& q);

enum TManualReportKind : int { mrNoConnection, mrInfoError, mrNothingFound };

struct TManualFacts {
  bool testMode = false;
  bool connected = true;
  std::string connectionReason;  // the system's text when not connected
  std::string infoError;         // DownloadFileAU's error text for the information file
  std::string s2, s21;
  bool developerMode = false;
  int stage = 0;
  std::string reason;  // the eligibility chain's reason for the stage
};

struct TManualReport {
  TManualReportKind kind = mrNothingFound;
  std::string text;
};

// Test mode never blames the connection or the download: its files come from a folder.
TManualReport ManualCheckReport(const TManualFacts& f);
