// The eligibility chain and its single tests on plain values.
#include "agent/eligibility.h"

#include "agent/agent_files.h"
#include "agent/agent_state.h"
#include "agent/offered_name.h"
#include "util/sub.h"
#include "util/function_ref.h"

// Seven entries in stage order, from a failed download of the information file up to "OK" for
// StageOk; ReasonText picks one by the stage OfferStage returned.
const char* const ReasonList =
    "|Error downloading .INFO file|Error reading .ORIGINAL file|Too early for retesting"
    "|New version is not higher then old version|\"Valid for version\" mismatch"
    "|Download file size error|OK|";

std::string ReasonText(int stage) { return SUB::Item(ReasonList, stage); }

// Each test can only lift the stage from the one just below it, so the first failure fixes the
// result. For example, with the information file obtained but versionOriginal 0, the result is 1,
// whose reason is the settings file. An empty sizeOk leaves the chain at 5.
int OfferStage(const TOfferFacts& facts, FunctionRef<bool()> sizeOk) {
  int stage = 0;
  if (facts.infoOk) stage = 1;
  if (stage == 1 && facts.versionOriginal > 0) stage = 2;
  // The same offer stamp as the last offer stops the chain at 2 unless the re-ask span has passed
  // or the check is manual.
  if (stage == 2 &&
      (facts.stampNew != facts.stampOriginal || facts.reAskDue || facts.manualCheck))
    stage = 3;
  if (stage == 3 && facts.versionNew > VersionToBeat(facts)) stage = 4;
  if (stage == 4 && IsValidForVersionText(facts.validVersions, facts.versionOriginal)) stage = 5;
  if (stage == 5 && sizeOk && sizeOk()) stage = 6;
  return stage;
}

int32_t VersionToBeat(const TOfferFacts& facts) {
  // Example: installed 5 and announced 9 give 9 for an announcement, but 5 for an update.
  if (facts.informMode && facts.versionAnnounced > facts.versionOriginal)
    return facts.versionAnnounced;
  return facts.versionOriginal;
}

bool IsValidForVersionText(const std::string& validVersions, int32_t versionOriginal) {
  if (validVersions.empty()) return true;
  std::string wanted = ",";
  wanted += std::to_string(versionOriginal);
  wanted += ',';
  // Example: list "134" and version 34 give ",134,", which does not contain ",34,", so the test
  // fails.
  return ("," + validVersions + ",").find(wanted) != std::string::npos;
}

bool ReAskDueAt(int64_t now, int64_t last, int64_t interval) {
  if (interval <= 0) return false;
  return now > SaturatingAdd(last, interval);
}

bool SizeWithinTolerance(int64_t actual, int32_t expected) {
  // The difference of two 64-bit values needs 65 bits; as an unsigned magnitude it is exact.
  uint64_t a = static_cast<uint64_t>(actual), e = static_cast<uint64_t>(int64_t(expected));
  // Example: actual 1000 and expected 950 give 50, which passes; 1100 against 950 gives 150, which
  // fails.
  uint64_t difference = actual >= expected ? a - e : e - a;
  return difference < 100;
}

bool TokensMatch(const std::string& theirs, const std::string& ours) {
  // An empty own token matches nothing, not even an empty token read from the file.
  return !ours.empty() && theirs == ours;
}

TOfferFacts OfferFactsOf(const TOriginalSettings& original, const TInfoSettings& info,
                         bool infoOk, int64_t now, bool manualCheck) {
  TOfferFacts f;
  f.infoOk = infoOk;
  f.versionOriginal = original.VersionOriginal();
  f.stampOriginal = original.Stamp();
  f.stampNew = info.Stamp();
  f.reAskDue = ReAskDueAt(now, original.ReAskSecondsLast(), original.ReAskSecondsInterval());
  f.manualCheck = manualCheck;
  f.versionNew = info.VersionNew();
  f.validVersions = info.ValidVersions();
  f.informMode = info.AutoInform();
  f.versionAnnounced = original.VersionAnnounced();
  return f;
}

TSizeTest SizeTestOf(const TInfoSettings& info, const std::string& updateFileName,
                     const std::string& informFileName) {
  TSizeTest test;
  test.inform = info.AutoInform();
  // In inform mode both the size and the name come from the inform file's entries.
  test.expected = test.inform ? info.SizeOfInformFile() : info.SizeOfUpdateFile();
  // The local file has a fixed name of the agent's own, so the offered name is only checked
  // for use at the location.
  test.name = OfferedFileName(test.inform ? informFileName : updateFileName, {});
  return test;
}

bool SizeTestPasses(const TSizeTest& test, int64_t actual) {
  return !test.name.empty() && SizeWithinTolerance(actual, test.expected);
}
