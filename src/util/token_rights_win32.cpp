// The running token's rights.
#include "util/token_rights_win32.h"

#include <windows.h>

#include "util/folder_security_win32.h"
#include "util/unique_any_win32.h"

namespace {

const TTokenRights* testRights = nullptr;

bool UserIsSystem() {
  const TSidBytes user = PartySid(TRightsParty::User);
  return !user.empty() && user == PartySid(TRightsParty::System);
}

// A token that cannot be asked counts as elevated: then nothing the user's unelevated programs
// can do is trusted. Where the system has no elevation (before Vista) an administrator's token
// is always the full one, and gives new objects the Administrators as owner.
TTokenRights AskToken() {
  TTokenRights rights;
  rights.Elevated = true;
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return rights;
  rights.IsSystem = UserIsSystem();
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
    rights.Elevated = elevation.TokenIsElevated != 0;
  else
    rights.Elevated = PartySid(TRightsParty::DefaultOwner) ==
                      PartySid(TRightsParty::Administrators);
  BYTE label[64];
  rights.Labels = GetTokenInformation(token.get(), TokenIntegrityLevel, label, sizeof label, &size);
  return rights;
}

}  // namespace

const TTokenRights& CurrentTokenRights() {
  static const TTokenRights real = AskToken();
  return testRights ? *testRights : real;
}

void SetTokenRightsForTest(const TTokenRights* rights) { testRights = rights; }

TFolderRights CurrentFolderRights() {
  const TTokenRights& t = CurrentTokenRights();
  TFolderRights rights = FolderRightsFor(t.Elevated, t.IsSystem);
  rights.HighLabel = rights.HighLabel && t.Labels;
  return rights;
}

bool OwnRightsExceedUser() {
  const TTokenRights& t = CurrentTokenRights();
  return t.Elevated || t.IsSystem;
}
