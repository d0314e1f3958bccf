// The eligibility chain and its tests on plain values, the inform text and the offered names.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "agent/eligibility.h"
#include "agent/inform_text.h"
#include "agent/offered_name.h"
#include "package/package_writer.h"
#include "util/text.h"

namespace {

// Facts that pass every test; each case spoils one.
TOfferFacts Passing() {
  // Version 101 over 100 and stamps 7 and 8 pass their tests, and the empty list of valid versions
  // accepts any version.
  TOfferFacts f;
  f.infoOk = true;
  f.versionOriginal = 100;
  f.stampOriginal = 7;
  f.stampNew = 8;
  f.versionNew = 101;
  return f;
}

// One row of the chain: spoil changes one fact of Passing, sizeOk is what the size check answers,
// stage is the index of the test that stops the chain (6 when none does) and reason is that
// stage's text.
struct StageCase {
  const char* name;
  void (*spoil)(TOfferFacts&);
  bool sizeOk;
  int stage;
  const char* reason;
};

// Stages run in order: information file 0, settings version above zero 1, a new stamp 2, a higher
// version 3, the valid-version list 4, size 5. An unchanged stamp stops the chain only when no
// re-ask is due and the check is not manual. The list is matched against the original version, so
// "10" refuses version 1 and "99,100" accepts 100.
TEST(Eligibility, ChainStopsAtTheFirstFailingTest) {
  const StageCase cases[] = {
      {"no information file", [](TOfferFacts& f) { f.infoOk = false; }, true, 0,
       "Error downloading .INFO file"},
      {"no settings file", [](TOfferFacts& f) { f.versionOriginal = 0; }, true, 1,
       "Error reading .ORIGINAL file"},
      {"negative version", [](TOfferFacts& f) { f.versionOriginal = -5; }, true, 1,
       "Error reading .ORIGINAL file"},
      {"same stamp, not due", [](TOfferFacts& f) { f.stampNew = f.stampOriginal; }, true, 2,
       "Too early for retesting"},
      {"same stamp, re-ask due",
       [](TOfferFacts& f) { f.stampNew = f.stampOriginal, f.reAskDue = true; }, true, 6, "OK"},
      {"same stamp, manual check",
       [](TOfferFacts& f) { f.stampNew = f.stampOriginal, f.manualCheck = true; }, true, 6,
       "OK"},
      {"5 against 5", [](TOfferFacts& f) { f.versionOriginal = 5, f.versionNew = 5; }, true, 3,
       "New version is not higher then old version"},
      {"older offer", [](TOfferFacts& f) { f.versionNew = 99; }, true, 3,
       "New version is not higher then old version"},
      {"10 does not pass 1",
       [](TOfferFacts& f) { f.versionOriginal = 1, f.validVersions = "10"; }, true, 4,
       "\"Valid for version\" mismatch"},
      {"listed version", [](TOfferFacts& f) { f.validVersions = "99,100"; }, true, 6, "OK"},
      {"size off", [](TOfferFacts&) {}, false, 5, "Download file size error"},
      {"all pass", [](TOfferFacts&) {}, true, 6, "OK"},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOfferFacts facts = Passing();
    c.spoil(facts);
    int stage = OfferStage(facts, [&] { return c.sizeOk; });
    EXPECT_EQ(stage, c.stage);
    EXPECT_EQ(ReasonText(stage), c.reason);
  }
}

// Stopped at stage 3, the chain never calls the size callback, while passing everything calls it
// once; a null callback counts as a failed size test.
TEST(Eligibility, SizeIsAskedOnlyAfterEveryOtherTestPassed) {
  int asked = 0;
  auto size = [&] { return ++asked, true; };
  TOfferFacts facts = Passing();
  facts.versionNew = facts.versionOriginal;
  EXPECT_EQ(OfferStage(facts, size), 3);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(OfferStage(Passing(), size), StageOk);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(OfferStage(Passing(), nullptr), 5);
}

// Items are split only at commas and compared as text with no trimming: in "100, 101" the second
// item is " 101", so 101 fails, and "1000" does not match 100. An empty list accepts any version,
// and empty items between commas do no harm.
TEST(Eligibility, ValidVersionsIsPlainTextBetweenCommas) {
  struct Case {
    const char* list;
    int32_t version;
    bool valid;
  } cases[] = {
      {"", 1, true},           {"", -3, true},         {"10", 1, false},
      {"10", 10, true},        {"100, 101", 100, true}, {"100, 101", 101, false},
      {"100,101", 101, true},  {"1000", 100, false},   {",100,", 100, true},
      {"-1,2", -1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidForVersionText(c.list, c.version), c.valid)
        << "\"" << c.list << "\" " << c.version;
}

// Due only when the interval is positive and now minus last exceeds it: a span of 1000 is due at
// 999, not at 1000. The span is taken without overflow, so a last of the minimum value with now
// 1000 is due, while a last in the future never is.
TEST(Eligibility, ReAskNeedsAPositiveIntervalAndAPassedSpan) {
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  constexpr int64_t Min = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t now, last, interval;
    bool due;
  } cases[] = {
      {1000, 0, 0, false},      {1000, 0, -5, false},   {1000, 0, 999, true},
      {1000, 0, 1000, false},   {1000, 500, 499, true}, {1000, Max, 10, false},
      {Max, Max - 1, Max, false}, {1000, Min, 1, true},
      // Every negative span means never again, however long ago the last offer was.
      {1000, 0, -1, false},     {1000, 0, -2, false},   {Max, Min, -2, false},
      {Max, Min, Min, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReAskDueAt(c.now, c.last, c.interval), c.due)
        << c.now << " " << c.last << " " << c.interval;
}

// The difference must be below 100 either way, taken in 64 bits: 1000099 against 1000000 passes,
// 1000100 fails, and -1 against 99 is a difference of 100 and fails. Extremes such as the largest
// 64-bit size against the smallest 32-bit one do not wrap into a pass.
TEST(Eligibility, SizeDifferenceBelowOneHundredIn64Bits) {
  constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
  constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t actual;
    int32_t expected;
    bool ok;
  } cases[] = {
      {1000099, 1000000, true},   {1000100, 1000000, false}, {999901, 1000000, true},
      {999900, 1000000, false},   {-1, 0, true},             {-1, 99, false},
      {-1, 98, true},             {0, 99, true},             {0, 100, false},
      // 4 GiB + 50 bytes has the low 32 bits 50; a 32-bit difference would pass it.
      {(int64_t(1) << 32) + 50, 50, false},
      {Max64, Min32, false},      {Max64, Max32, false},     {-1, Min32, false},
      {int64_t(Max32) + 99, Max32, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SizeWithinTolerance(c.actual, c.expected), c.ok) << c.actual << " " << c.expected;
}

// Tokens match only when both are non-empty and equal byte for byte, letter case included.
TEST(Eligibility, TokenThatDecodedToNothingNeverMatches) {
  EXPECT_FALSE(TokensMatch("", ""));
  EXPECT_FALSE(TokensMatch("abc", ""));
  EXPECT_FALSE(TokensMatch("", "abc"));
  EXPECT_FALSE(TokensMatch("abc", "ABC"));
  EXPECT_TRUE(TokensMatch("abc", "abc"));
}

// Handed to EncodeToken as its random source; it always returns the same value.
uint32_t FixedRandom() { return 0x1234567; }

// Fields are split at bars: a lead, the encoded token, two more fields, then the body, which keeps
// any bars of its own. The scrambled form of the same text gives the same token and body.
TEST(InformText, SplitsPlainAndScrambledTexts) {
  std::string token = EncodeToken("Product-42", FixedRandom);
  std::string plain = "lead|" + token + "|a|b|<P>Body with | bar";
  for (const std::string& text : {plain, Scramble(plain, true, false)}) {
    SCOPED_TRACE(text.substr(0, 12));
    TInformText parts = SplitInformText(text);
    EXPECT_EQ(parts.token, "Product-42");
    EXPECT_EQ(parts.body, "<P>Body with | bar");
  }
}

// The token is read only once a bar follows it, and the body only after the fourth bar; an empty
// token field leaves the token empty but still gives the body.
TEST(InformText, MissingBarsLeaveTheRestEmpty) {
  std::string token = EncodeToken("Product-42", FixedRandom);
  struct Case {
    std::string text;
    std::string token;
    std::string body;
  } cases[] = {
      {"no bar at all", "", ""},
      {"lead|" + token, "", ""},
      {"lead|" + token + "|a", "Product-42", ""},
      {"lead|" + token + "|a|b", "Product-42", ""},
      {"lead|" + token + "|a|b|", "Product-42", ""},
      {"lead||a|b|body", "", "body"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TInformText parts = SplitInformText(c.text);
    EXPECT_EQ(parts.token, c.token);
    EXPECT_EQ(parts.body, c.body);
  }
}

// Only the last element after a backslash, slash or drive colon is kept. It is refused when empty
// or a dot name, or when it matches a reserved file's name or its name before the extension in any
// letter case. It is also refused when it ends in a dot or space, holds a wildcard or a character
// such as < " | or tab, or is a device name like NUL, CON, COM1 or LPT9, with or without an
// extension. COM10 and CONSOLE are ordinary names.
TEST(OfferedName, TakesThePlainFileNameAndRefusesOurOwnFiles) {
  const std::vector<std::string> reserved = {"Agent.exe", "X_Agent.exe",
                                             "C:\\Prog\\Product.original", "Product.info",
                                             "C:\\Prog\\X_Agent.log"};
  struct Case {
    const char* offered;
    const char* used;
  } cases[] = {
      {"Update.exe", "Update.exe"},
      {"..\\..\\Windows\\Update.exe", "Update.exe"},
      {"sub/dir/Update.exe", "Update.exe"},
      {"C:Update.exe", "Update.exe"},
      {"http://host/path/News.txt", "News.txt"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"dir\\", ""},
      {"dir\\..", ""},
      {"agent.EXE", ""},
      {"x_agent.exe", ""},
      {"..\\X_Agent.exe", ""},
      {"PRODUCT.ORIGINAL", ""},
      {"product.info", ""},
      {"X_Agent.log", ""},
      {"Agent.exe.", ""},
      {"Agent.exe ", ""},
      {"Product", ""},        // its leftovers "Product.*" would take the settings file
      {"X_Agent", ""},
      {"Product.inf", "Product.inf"},
      {"*", ""},
      {"Up?ate.exe", ""},
      {"a<b", ""},
      {"a\"b", ""},
      {"a|b", ""},
      {"a\tb", ""},
      {"NUL", ""},
      {"con.txt", ""},
      {"COM1.exe", ""},
      {"LPT9", ""},
      {"COM10.exe", "COM10.exe"},
      {"CONSOLE.exe", "CONSOLE.exe"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OfferedFileName(c.offered, reserved), c.used) << "\"" << c.offered << "\"";
}

}  // namespace
