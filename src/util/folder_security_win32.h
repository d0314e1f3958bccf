#pragma once
// The security descriptor our folders and named objects are created with, built from the
// rights decided for the running token (util/folder_rights.h), and the test of whose owner or
// access entry counts as ours. The descriptor is what we ask for: a file system that keeps no
// access lists (FAT, or Wine, which rebuilds them from Unix modes) reads back something else.
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/folder_rights.h"

// A SID's bytes, kept in a string (whose code the stub has anyway) rather than a vector.
using TSidBytes = std::string;

// The SID of a party for the running token; empty when the system cannot tell.
TSidBytes PartySid(TRightsParty party);
// The SID as bytes; empty for an invalid one.
TSidBytes SidBytes(PSID sid);

class TFolderSecurity {
public:
  TFolderSecurity() = default;
  TFolderSecurity(const TFolderSecurity&) = delete;
  TFolderSecurity& operator=(const TFolderSecurity&) = delete;
  // Full access for each granted party, passed on to what is created inside and nothing
  // inherited from the parent; the Administrators as owner when asked (else the token's
  // default); a High mandatory label, no write up, inherited, when asked. False when a SID or
  // the list cannot be made: nothing may then be created with it.
  bool Build(const TFolderRights& rights);
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }
  PSECURITY_DESCRIPTOR Descriptor() { return &descriptor_; }

private:
  TSidBytes granted_[unsigned(LastParty) + 1];  // one per party, empty when not granted
  TSidBytes owner_;
  std::string dacl_, sacl_;  // the lists' bytes
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// True when the SID is one of the trusted parties of the rights.
bool IsTrustedSid(PSID sid, const TFolderRights& rights);
