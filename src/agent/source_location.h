#pragma once
// Where the agent fetches a file from: the test location in test mode, otherwise the one the
// caller names (the package's update location, or the information file's download location).
#include <string>

struct TSourceLocation {
  std::string location;  // empty when there is none
  std::string missing;   // why nothing is fetched; empty when the location can be used
};

// A blank location is none: joined to a file name it would make "\name", a file at the root of
// the current drive, or "http:///name". `setting` names where the location was to come from,
// for the reason.
TSourceLocation ChooseSourceLocation(const std::string& location, const std::string& setting,
                                     bool testMode, const std::string& testModeUrl);
