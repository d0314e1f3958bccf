/*
 * Picks the test-mode URL in test mode and the given location otherwise, and turns a blank result
 * into an empty location with a reason that names where it was to come from.
 */
#include "agent/source_location.h"

#include "util/text.h"

TSourceLocation ChooseSourceLocation(const std::string& location, const std::string& setting,
                                     bool testMode, const std::string& testModeUrl) {
  TSourceLocation source;
  source.location = testMode ? testModeUrl : location;
  // Trim only tests for blankness: a location of blanks alone, such as "  ", is cleared, while a
  // usable one keeps its own spacing.
  if (Trim(source.location).empty()) {
    source.location.clear();
    source.missing = testMode ? "No download location: test mode is on and TestModeURL is empty"
                              : "No download location: " + setting + " is empty";
  }
  return source;
}
