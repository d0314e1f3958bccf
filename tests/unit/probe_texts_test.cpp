// The question before a check and the report of a manual check that found nothing.
#include "agent/probe_texts.h"

#include <gtest/gtest.h>

namespace {

// The web part is added for an http URL and for a \\server\share path but not for a drive path, a
// one-character text or an empty one, while the test-mode note is appended only when testMode is
// set.
TEST(CheckQuestion, WebPartOnlyForAWebLocationAndTheNoteOnlyInTestMode) {
  const std::string note = TestModeNote;
  struct Case {
    std::string location;
    bool testMode;
    std::string expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1/updates", false, "Check PROD?[web]Go on?"},
      {"\\\\server\\share", false, "Check PROD?[web]Go on?"},
      {"C:\\tests", false, "Check PROD?Go on?"},
      {"C:\\tests", true, "Check PROD?Go on?" + note},
      {"x", false, "Check PROD?Go on?"},  // too short to be a URL
      {"", false, "Check PROD?Go on?"},
      {"https://host", true, "Check PROD?[web]Go on?" + note},
  };
  for (const Case& c : cases) {
    // PROG_NAME in the question is replaced with the last field, PROD, and the question, web part
    // and closing question are joined with nothing between them.
    TCheckQuestion q{"Check PROG_NAME?", "[web]", "Go on?", c.location, c.testMode, "PROD"};
    EXPECT_EQ(CheckQuestionText(q), c.expected) << c.location << " " << c.testMode;
  }
}

TEST(CheckQuestion, EveryProgNameIsReplacedAndCaseMatters) {
  TCheckQuestion q{"PROG_NAME and PROG_NAME", " prog_name ", "PROG_NAME", "http://h", false,
                   "A"};
  // The replacement is case-sensitive and reaches all three parts: lower-case prog_name stays as
  // written.
  EXPECT_EQ(CheckQuestionText(q), "A and A prog_name A");
}

TEST(ManualCheckReport, ChoosesConnectionThenDownloadErrorThenNothingFound) {
  TManualFacts base;
  base.s2 = "No connection.";
  base.s21 = "Up to date.";
  // Stage and reason show only in developer mode, as "(3 - Same stamp)" followed by three spaces
  // after a <P><P> break.
  base.stage = 3;
  base.reason = "Same stamp";
  struct Case {
    const char* what;
    bool testMode, connected;
    std::string connectionReason, infoError;
    bool developer;
    TManualReportKind kind;
    std::string text;
  };
  // The order is test mode first, which always gives nothing found; then no connection, with
  // <P><P> and the reason only when one is given; then the download error text; and otherwise the
  // s21 text.
  const Case cases[] = {
      {"offline with a reason", false, false, "Cable out", "refused", false, mrNoConnection,
       "No connection.<P><P>Cable out"},
      {"offline without a reason", false, false, "", "", false, mrNoConnection,
       "No connection."},
      {"download failed", false, true, "", "refused", false, mrInfoError, "refused"},
      {"nothing new", false, true, "", "", false, mrNothingFound, "Up to date."},
      {"nothing new, developer", false, true, "", "", true, mrNothingFound,
       "Up to date.<P><P>(3 - Same stamp)   "},
      // Test mode reads a folder: neither the connection nor the download is to blame.
      {"test mode offline", true, false, "Cable out", "refused", false, mrNothingFound,
       "Up to date."},
  };
  for (const Case& c : cases) {
    TManualFacts f = base;
    f.testMode = c.testMode;
    f.connected = c.connected;
    f.connectionReason = c.connectionReason;
    f.infoError = c.infoError;
    f.developerMode = c.developer;
    TManualReport r = ManualCheckReport(f);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
  }
}

}  // namespace
