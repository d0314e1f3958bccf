// Rights of the folders we create, by the running token.
#include "util/folder_rights.h"

TFolderRights FolderRightsFor(bool elevated, bool isSystem) {
  using P = TRightsParty;
  TFolderRights rights;
  if (elevated || isSystem) {
    rights.Granted = Parties({P::System, P::Administrators});
    rights.OwnerAdministrators = true;
    rights.HighLabel = true;
    rights.Trusted = Parties({P::System, P::Administrators});
  } else {
    // An unelevated program (the agent of a per-user installation) has nothing above its own
    // user to defend against.
    rights.Granted = Parties({P::User, P::System, P::Administrators});
    rights.Trusted = Parties({P::User, P::DefaultOwner, P::System, P::Administrators});
  }
  return rights;
}
