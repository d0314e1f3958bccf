// Security descriptors of our folders and objects, and who counts as ours.
#include "util/folder_security_win32.h"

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
  std::vector<uint8_t> buffer(needed);
  if (!GetTokenInformation(token.get(), which, buffer.data(), needed, &needed)) return {};
  return SidBytes(*reinterpret_cast<PSID*>(buffer.data()));
}

TSidBytes WellKnown(WELL_KNOWN_SID_TYPE type) {
  TSidBytes sid(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// S-1-16-12288, built by hand: older systems know no well-known label SIDs.
TSidBytes HighLabelSid() {
  SID_IDENTIFIER_AUTHORITY authority = {{0, 0, 0, 0, 0, 16}};
  TSidBytes sid(GetSidLengthRequired(1));
  if (!InitializeSid(sid.data(), &authority, 1)) return {};
  *GetSidSubAuthority(sid.data(), 0) = 0x3000;
  return sid;
}

bool BuildDacl(const std::vector<TSidBytes>& sids, std::vector<uint8_t>& acl) {
  DWORD size = sizeof(ACL);
  for (const TSidBytes& sid : sids) {
    if (sid.empty()) return false;
    size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + DWORD(sid.size());
  }
  acl.assign((size + 3) & ~3u, 0);
  PACL list = reinterpret_cast<PACL>(acl.data());
  if (!InitializeAcl(list, DWORD(acl.size()), ACL_REVISION)) return false;
  for (const TSidBytes& sid : sids)
    if (!AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, PSID(sid.data())))
      return false;
  return true;
}

// One mandatory label entry (no write up), added as raw bytes: AddMandatoryAce exists only
// from Vista on, and the stub binds nothing newer at load time.
bool BuildLabelSacl(std::vector<uint8_t>& acl) {
  TSidBytes label = HighLabelSid();
  if (label.empty()) return false;
  const DWORD aceSize = DWORD(sizeof(SYSTEM_MANDATORY_LABEL_ACE) - sizeof(DWORD) + label.size());
  acl.assign((sizeof(ACL) + aceSize + 3) & ~3u, 0);
  PACL list = reinterpret_cast<PACL>(acl.data());
  if (!InitializeAcl(list, DWORD(acl.size()), ACL_REVISION)) return false;
  std::vector<uint8_t> ace(aceSize, 0);
  auto* entry = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace.data());
  entry->Header.AceType = SYSTEM_MANDATORY_LABEL_ACE_TYPE;
  entry->Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  entry->Header.AceSize = WORD(aceSize);
  entry->Mask = SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
  if (!CopySid(DWORD(label.size()), &entry->SidStart, label.data())) return false;
  return AddAce(list, ACL_REVISION, MAXDWORD, ace.data(), aceSize);
}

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
  granted_.clear();
  for (TRightsParty party : rights.Granted) granted_.push_back(PartySid(party));
  if (!BuildDacl(granted_, dacl_)) return false;
  if (rights.OwnerAdministrators) {
    owner_ = PartySid(TRightsParty::Administrators);
    if (owner_.empty()) return false;
  }
  if (rights.HighLabel && !BuildLabelSacl(sacl_)) return false;
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(dacl_.data()), FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  if (rights.OwnerAdministrators &&
      !SetSecurityDescriptorOwner(&descriptor_, PSID(owner_.data()), FALSE))
    return false;
  if (rights.HighLabel &&
      !SetSecurityDescriptorSacl(&descriptor_, TRUE, reinterpret_cast<PACL>(sacl_.data()), FALSE))
    return false;
  attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, &descriptor_, FALSE};
  return true;
}

bool IsTrustedSid(PSID sid, const TFolderRights& rights) {
  TSidBytes wanted = SidBytes(sid);
  if (wanted.empty()) return false;
  for (TRightsParty party : rights.Trusted)
    if (PartySid(party) == wanted) return true;
  return false;
}
