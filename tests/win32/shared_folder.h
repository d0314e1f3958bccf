#pragma once
// A folder every user may change, as a TEMP folder made by anybody on a drive root often is.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace shared_folder {

// Gives Everyone full access to the folder (Wine keeps this as the folder's mode bits).
inline bool OpenToEveryone(const std::string& path) {
  std::vector<uint8_t> everyone(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(everyone.size());
  if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone.data(), &size)) return false;
  std::vector<uint8_t> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + size + 8);
  PACL list = reinterpret_cast<PACL>(acl.data());
  SECURITY_DESCRIPTOR descriptor;
  return InitializeAcl(list, DWORD(acl.size()), ACL_REVISION) &&
         AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, everyone.data()) &&
         InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
         SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
}

}  // namespace shared_folder
