#include "util/folder_rights.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using P = TRightsParty;

TEST(FolderRightsFor, ElevatedOrSystemMeansAdministratorsAndSystemOnly) {
  struct Case {
    const char* what;
    bool elevated, isSystem;
    std::vector<P> granted;
    bool ownerAdministrators, highLabel;
    std::vector<P> trusted;
  };
  const Case cases[] = {
      {"unelevated user: as before", false, false,
       {P::User, P::System, P::Administrators}, false, false,
       {P::User, P::DefaultOwner, P::System, P::Administrators}},
      {"elevated administrator: the user SID is every unelevated program's too", true, false,
       {P::System, P::Administrators}, true, true, {P::System, P::Administrators}},
      {"SYSTEM, whatever the elevation answer", false, true,
       {P::System, P::Administrators}, true, true, {P::System, P::Administrators}},
      {"SYSTEM and elevated", true, true,
       {P::System, P::Administrators}, true, true, {P::System, P::Administrators}},
  };
  for (const Case& c : cases) {
    TFolderRights r = FolderRightsFor(c.elevated, c.isSystem);
    EXPECT_EQ(r.Granted, c.granted) << c.what;
    EXPECT_EQ(r.OwnerAdministrators, c.ownerAdministrators) << c.what;
    EXPECT_EQ(r.HighLabel, c.highLabel) << c.what;
    EXPECT_EQ(r.Trusted, c.trusted) << c.what;
  }
}

}  // namespace
