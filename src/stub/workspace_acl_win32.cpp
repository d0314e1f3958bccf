// The owner-only access list of the folders on other drives.
#include "stub/workspace_acl_win32.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "util/unique_any_win32.h"

namespace {
// The token's user SID, copied; empty on failure.
std::vector<uint8_t> CurrentUserSid() {
  // The token is opened for query only, which is all TokenUser needs.
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD needed = 0;
  // This call only asks for the size: with no buffer it fails and leaves the required length in
  // needed.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  // The size is checked before it is allocated: too small to hold a TOKEN_USER, or above 4096
  // bytes, gives no SID.
  if (needed < sizeof(TOKEN_USER) || needed > 4096) return {};
  std::vector<uint8_t> buffer(needed);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed)) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  // The Sid pointer points into buffer, so its bytes are copied out before buffer goes away.
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid));
}

std::vector<uint8_t> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  // Sized for the largest SID, then cut to the length the call reports.
  std::vector<uint8_t> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// Full access for each SID, passed on to the files and folders created inside.
bool BuildAcl(const std::vector<std::vector<uint8_t>>& sids, std::vector<uint8_t>& acl) {
  DWORD size = sizeof(ACL);
  for (const auto& sid : sids) {
    // A SID that could not be found fails the whole list, so no folder is ever made with fewer
    // grants than asked for.
    if (sid.empty()) return false;
    // ACCESS_ALLOWED_ACE already counts a DWORD (SidStart) where the SID begins, so that DWORD is
    // taken off before the SID's own length is added.
    size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + DWORD(sid.size());
  }
  // Rounded up to a multiple of 4: a 78-byte total becomes 80.
  acl.assign((size + 3) & ~3u, 0);
  PACL list = reinterpret_cast<PACL>(acl.data());
  if (!InitializeAcl(list, DWORD(acl.size()), ACL_REVISION)) return false;
  for (const auto& sid : sids) {
    if (!AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, PSID(sid.data())))
      return false;
  }
  return true;
}
}  // namespace

FolderCreation CreateOwnerOnlyFolder(const std::string& path) {
  std::vector<uint8_t> acl;
  if (!BuildAcl({CurrentUserSid(), WellKnownSid(WinLocalSystemSid),
                 WellKnownSid(WinBuiltinAdministratorsSid)},
                acl))
    return FolderCreation::Failed;
  SECURITY_DESCRIPTOR descriptor;
  // SE_DACL_PROTECTED keeps the parent's inheritable entries out, so only the three grants apply.
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return FolderCreation::Failed;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  if (CreateDirectoryA(path.c_str(), &attributes)) return FolderCreation::Created;
  // Any other failure, such as a missing parent, is Failed.
  return GetLastError() == ERROR_ALREADY_EXISTS ? FolderCreation::Exists : FolderCreation::Failed;
}
