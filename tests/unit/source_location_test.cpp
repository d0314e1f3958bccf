/*
 * Checks ChooseSourceLocation. Outside test mode the given location is used, and in test mode the
 * test-mode location replaces it. An empty or blank location yields no location and a reason
 * naming the setting, whose name the caller passes in.
 */
#include "agent/source_location.h"

#include <gtest/gtest.h>

namespace {

TEST(SourceLocation, ABlankLocationFetchesNothingAndSaysWhy) {
  struct Case {
    const char* location;
    bool testMode;
    const char* testModeUrl;
    const char* chosen;
    const char* missing;
  } cases[] = {
      {"http://example.test/u", false, "", "http://example.test/u", ""},
      {"http://example.test/u", true, "C:\\tests", "C:\\tests", ""},
      {"", false, "C:\\tests", "", "No download location: UpdateUrl is empty"},
      {"  ", false, "", "", "No download location: UpdateUrl is empty"},
      // Test mode without its location must not fall back to the root of the current drive,
      // nor to the web location.
      {"http://example.test/u", true, "", "",
       "No download location: test mode is on and TestModeURL is empty"},
      {"http://example.test/u", true, " \t", "",
       "No download location: test mode is on and TestModeURL is empty"},
  };
  // Both outputs are compared, and in each case here exactly one of them is non-empty.
  for (const Case& c : cases) {
    const TSourceLocation s =
        ChooseSourceLocation(c.location, "UpdateUrl", c.testMode, c.testModeUrl);
    EXPECT_EQ(s.location, c.chosen) << c.location << " " << c.testMode;
    EXPECT_EQ(s.missing, c.missing) << c.location << " " << c.testMode;
  }
}

}  // namespace
