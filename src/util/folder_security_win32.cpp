// Security descriptors of our folders and objects, and who counts as ours.
#include "util/folder_security_win32.h"

#include <iterator>

#include "util/unique_any_win32.h"

namespace {

// The token's user (TokenUser) or the owner it gives new objects (TokenOwner); both
// structures start with the SID pointer.
TSidBytes TokenSid(TOKEN_INFORMATION_CLASS which) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD needed = 0;
  GetTokenInformation(token.get(), which, nullptr, 0, &needed);
  if (needed < sizeof(PSID) || needed > 4096) return {};
  std::string buffer(needed, '\0');
  if (!GetTokenInformation(token.get(), which, buffer.data(), needed, &needed)) return {};
  return SidBytes(*reinterpret_cast<PSID*>(buffer.data()));
}

TSidBytes WellKnown(WELL_KNOWN_SID_TYPE type) {
  TSidBytes sid(SECURITY_MAX_SID_SIZE, '\0');
  DWORD size = DWORD(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// Full access for each party of the set, in the parties' order; false when a SID is missing.
bool BuildDacl(TParties parties, const TSidBytes* sids, std::string& acl) {
  DWORD size = sizeof(ACL);
  for (unsigned p = 0; p <= unsigned(LastParty); ++p) {
    if (!(parties & PartyBit(TRightsParty(p)))) continue;
    if (sids[p].empty()) return false;
    size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + DWORD(sids[p].size());
  }
  acl.assign((size + 3) & ~3u, '\0');
  PACL list = reinterpret_cast<PACL>(acl.data());
  if (!InitializeAcl(list, DWORD(acl.size()), ACL_REVISION)) return false;
  for (unsigned p = 0; p <= unsigned(LastParty); ++p)
    if ((parties & PartyBit(TRightsParty(p))) &&
        !AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, PSID(sids[p].data())))
      return false;
  return true;
}

// One mandatory label entry: High (S-1-16-12288), no write up, passed on to what is created
// inside. Fixed bytes: older systems know neither the label SIDs nor AddMandatoryAce, and the
// stub binds nothing newer at load time.
constexpr uint8_t HighLabelSacl[] = {
    ACL_REVISION, 0, 28, 0, 1, 0, 0, 0,                // ACL: size 28, one entry
    SYSTEM_MANDATORY_LABEL_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, 20, 0,
    SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, 0, 0, 0,       // mask
    1, 1, 0, 0, 0, 0, 0, 16, 0x00, 0x30, 0, 0};        // S-1-16-12288

}  // namespace

TSidBytes SidBytes(PSID sid) {
  if (!sid || !IsValidSid(sid)) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return TSidBytes(bytes, bytes + GetLengthSid(sid));
}

TSidBytes PartySid(TRightsParty party) {
  switch (party) {
    case TRightsParty::User: return TokenSid(TokenUser);
    case TRightsParty::DefaultOwner: return TokenSid(TokenOwner);
    case TRightsParty::System: return WellKnown(WinLocalSystemSid);
    case TRightsParty::Administrators: return WellKnown(WinBuiltinAdministratorsSid);
  }
  return {};
}

bool TFolderSecurity::Build(const TFolderRights& rights) {
  for (unsigned p = 0; p <= unsigned(LastParty); ++p)
    granted_[p] = rights.Granted & PartyBit(TRightsParty(p)) ? PartySid(TRightsParty(p))
                                                             : TSidBytes();
  if (!BuildDacl(rights.Granted, granted_, dacl_)) return false;
  if (rights.OwnerAdministrators) {
    owner_ = PartySid(TRightsParty::Administrators);
    if (owner_.empty()) return false;
  }
  if (rights.HighLabel) sacl_.assign(std::begin(HighLabelSacl), std::end(HighLabelSacl));
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(dacl_.data()), FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  // An absolute descriptor's fields, set directly: the calls that set them would each be one
  // more import for the stub.
  if (rights.OwnerAdministrators) descriptor_.Owner = PSID(owner_.data());
  if (rights.HighLabel) {
    descriptor_.Sacl = reinterpret_cast<PACL>(sacl_.data());
    descriptor_.Control |= SE_SACL_PRESENT;
  }
  attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, &descriptor_, FALSE};
  return true;
}

bool IsTrustedSid(PSID sid, const TFolderRights& rights) {
  TSidBytes wanted = SidBytes(sid);
  if (wanted.empty()) return false;
  for (unsigned p = 0; p <= unsigned(LastParty); ++p)
    if ((rights.Trusted & PartyBit(TRightsParty(p))) && PartySid(TRightsParty(p)) == wanted)
      return true;
  return false;
}
