/*
 * Checks which parties FolderRightsFor grants and trusts on a folder. An unelevated user gets the
 * user, SYSTEM and Administrators, and the default owner is also trusted. Once the process is
 * elevated or runs as SYSTEM, only SYSTEM and Administrators remain, Administrators own the folder
 * and the high label is set.
 */
#include "util/folder_rights.h"

#include <gtest/gtest.h>


namespace {

using P = TRightsParty;

TEST(FolderRightsFor, ElevatedOrSystemMeansAdministratorsAndSystemOnly) {
  struct Case {
    const char* what;
    bool elevated, isSystem;
    TParties granted;
    bool ownerAdministrators, highLabel;
    TParties trusted;
  };
  // Either flag alone is enough for the restricted rights.
  const Case cases[] = {
      {"unelevated user: as before", false, false,
       Parties({P::User, P::System, P::Administrators}), false, false,
       Parties({P::User, P::DefaultOwner, P::System, P::Administrators})},
      {"elevated administrator: the user SID is every unelevated program's too", true, false,
       Parties({P::System, P::Administrators}), true, true, Parties({P::System, P::Administrators})},
      {"SYSTEM, whatever the elevation answer", false, true,
       Parties({P::System, P::Administrators}), true, true, Parties({P::System, P::Administrators})},
      {"SYSTEM and elevated", true, true,
       Parties({P::System, P::Administrators}), true, true, Parties({P::System, P::Administrators})},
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
