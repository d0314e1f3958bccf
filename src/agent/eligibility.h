#pragma once
// The chain of tests that decides whether the offer of the information file applies to the
// installed product now, on plain values: the Win32 side reads the files and asks the network.
#include <cstdint>
#include <functional>
#include <string>

#include "util/function_ref.h"

// What DownloadFileAU fetches.
// A delta (kind 4) rebuilds the update from the base the agent keeps; it carries no token of its
// own: the update it rebuilds does.
enum TDownloadKind : int { dkInfo = 1, dkUpdate = 2, dkInform = 3, dkDelta = 4 };

// The number of tests passed; StageOk means the offer applies.
constexpr int StageOk = 6;
// One reason per stage, 0 to 6, as a delimited list.
extern const char* const ReasonList;
std::string ReasonText(int stage);

struct TOfferFacts {
  bool infoOk = false;            // the information file was obtained
  int32_t versionOriginal = 0;    // installed version; 0 or less: no usable settings file
  int32_t stampOriginal = 0;      // stamp of the offer made last
  int32_t stampNew = 0;           // stamp of this offer
  bool reAskDue = false;          // the re-ask span has passed
  bool manualCheck = false;       // a manual check is running
  int32_t versionNew = 0;
  std::string validVersions;      // [NewSetup] ValidVersions
  bool informMode = false;        // the offer is an announcement ([General] AutoInform)
  int32_t versionAnnounced = 0;   // the highest version announced so far
};

// The version an offer must be above: the installed one, and for an announcement also the
// highest one announced already. What was announced never counts against an update, so an
// announcement of a huge version cannot stop later updates.
int32_t VersionToBeat(const TOfferFacts& facts);

// Runs the tests in order and stops at the first that fails. sizeOk is asked only when every
// earlier test passed, since it may go to the network.
int OfferStage(const TOfferFacts& facts, FunctionRef<bool()> sizeOk);

// Empty list: every version. Otherwise ",version," must occur in "," + list + "," as plain
// text (a blank after a comma makes the next number a different text).
bool IsValidForVersionText(const std::string& validVersions, int32_t versionOriginal);
// now > last + interval, with a positive interval; a sum beyond the 64-bit range never passes.
bool ReAskDueAt(int64_t now, int64_t last, int64_t interval);
// |actual - expected| < 100, exactly for any 64-bit size (actual -1: the size is unknown).
bool SizeWithinTolerance(int64_t actual, int32_t expected);
// Tokens are opaque, but one that decoded to nothing names no package and matches none.
bool TokensMatch(const std::string& theirs, const std::string& ours);

class TOriginalSettings;
class TInfoSettings;

// The facts of the chain from the settings file and the information file at the moment `now`
// (seconds since 30 December 1899).
TOfferFacts OfferFactsOf(const TOriginalSettings& original, const TInfoSettings& info,
                         bool infoOk, int64_t now, bool manualCheck);

// What the size test looks at: the file on offer (the inform file in inform mode) and the size
// the information file announces for it.
struct TSizeTest {
  bool inform = false;
  std::string name;  // its file-name part; empty when the agent's name rule refuses it
  int32_t expected = 0;
};
TSizeTest SizeTestOf(const TInfoSettings& info, const std::string& updateFileName,
                     const std::string& informFileName);
// A refused name fails without being asked about; otherwise the tolerance decides.
bool SizeTestPasses(const TSizeTest& test, int64_t actual);
