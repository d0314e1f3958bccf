// The security our folders are created with, read from the descriptor we build (Wine does not
// keep it: it rebuilds access lists from Unix modes), and whose folders count as ours when the
// program runs elevated.
#include "util/folder_security_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "token_rights_scope.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

using Sid = std::vector<uint8_t>;

// Copies a SID into a vector of GetLengthSid bytes so that SIDs compare by value. A null SID gives
// an empty vector, which is how the cases below write "no owner set".
Sid Bytes(PSID sid) {
  if (!sid) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return Sid(bytes, bytes + GetLengthSid(sid));
}

// Starts from the largest SID size and shrinks the vector to the size CreateWellKnownSid reports.
// A failed call marks the test failed and does not stop it.
Sid WellKnown(WELL_KNOWN_SID_TYPE type) {
  Sid sid(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(sid.size());
  EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
  sid.resize(size);
  return sid;
}

// The TOKEN_USER that GetTokenInformation writes points into the 512-byte stack buffer, so the SID
// bytes are copied out before the buffer goes out of scope.
Sid TokenUserSid() {
  UniqueHandle token;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
  uint8_t buffer[512];
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size));
  return Bytes(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// Builds a SID with one subauthority from the authority and value shown. Its bytes are copied
// before FreeSid releases the allocation.
Sid HighLabel() {
  SID_IDENTIFIER_AUTHORITY authority = {{0, 0, 0, 0, 0, 16}};
  PSID sid = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&authority, 1, 0x3000, 0, 0, 0, 0, 0, 0, 0, &sid));
  Sid bytes = Bytes(sid);
  FreeSid(sid);
  return bytes;
}

// An ACE reduced to what the cases compare: header type, inheritance flags, access mask and SID
// bytes. The defaulted == lets whole entry lists be compared with EXPECT_EQ.
struct Entry {
  BYTE type = 0, flags = 0;
  ACCESS_MASK mask = 0;
  Sid sid;
  bool operator==(const Entry&) const = default;
};

// Lists an ACL's entries in stored order, so the expected vectors also fix the order of the
// entries. A null ACL yields an empty list.
std::vector<Entry> Entries(PACL acl) {
  std::vector<Entry> entries;
  for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
    void* raw = nullptr;
    EXPECT_TRUE(GetAce(acl, i, &raw));
    // Allowed and label entries share their layout: header, mask, SID.
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    // SidStart is the first field of the SID that follows the mask, so its address is the start of
    // the SID itself.
    entries.push_back({ace->Header.AceType, ace->Header.AceFlags, ace->Mask, Bytes(&ace->SidStart)});
  }
  return entries;
}

// For each pair of elevation flags, the built descriptor must have a present DACL with exactly the
// expected entries, no inheritance from the parent, the expected owner and SACL, and an
// Attributes() that points at that same descriptor.
TEST(FolderSecurity, TheDescriptorWeBuildForEachRightsDecision) {
  const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  const Entry system{ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, WellKnown(WinLocalSystemSid)};
  const Entry admins{ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS,
                     WellKnown(WinBuiltinAdministratorsSid)};
  const Entry user{ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, TokenUserSid()};
  const Entry label{SYSTEM_MANDATORY_LABEL_ACE_TYPE, inherit, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP,
                    HighLabel()};
  struct Case {
    const char* what;
    bool elevated, isSystem;
    std::vector<Entry> dacl;
    Sid owner;  // empty: none set, the token's default
    std::vector<Entry> sacl;
  };
  // Unelevated, the token user gets full access and neither owner nor label is set. Elevated and
  // SYSTEM drop the user, set the Administrators as owner and put the label entry in the SACL.
  const Case cases[] = {
      {"unelevated", false, false, {user, system, admins}, {}, {}},
      {"elevated", true, false, {system, admins}, WellKnown(WinBuiltinAdministratorsSid), {label}},
      {"SYSTEM", false, true, {system, admins}, WellKnown(WinBuiltinAdministratorsSid), {label}},
  };
  for (const Case& c : cases) {
    TFolderSecurity security;
    ASSERT_TRUE(security.Build(FolderRightsFor(c.elevated, c.isSystem))) << c.what;
    PSECURITY_DESCRIPTOR sd = security.Descriptor();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr, sacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) << c.what;
    EXPECT_TRUE(present) << c.what;
    EXPECT_EQ(Entries(dacl), c.dacl) << c.what;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << c.what << ": nothing inherited from the parent";
    PSID owner = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorOwner(sd, &owner, &defaulted));
    EXPECT_EQ(Bytes(owner), c.owner) << c.what;
    present = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorSacl(sd, &present, &sacl, &defaulted));
    // An absent SACL is never read through its pointer, so it compares as an empty list, like the
    // unelevated case expects.
    EXPECT_EQ(Entries(present ? sacl : nullptr), c.sacl) << c.what;
    EXPECT_EQ(security.Attributes()->lpSecurityDescriptor, sd) << c.what;
  }
}

// Each test starts from a fresh folder, deleted first in case an earlier run left it behind. After
// SetUp, root_ ends in a backslash so that names can be appended directly.
class ElevatedTrustTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_elevated_trust";
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_));
    root_ += "\\";
  }
  void TearDown() override { DeleteTree(root_, true); }
  std::string root_;
};

// A folder another program of the same user prepared: owned by the user, the user may change
// it. Wine reads every folder back that way, which is what such a folder is on Windows too.
TEST_F(ElevatedTrustTest, TheUsersOwnFoldersCountOnlyWhenNotElevated) {
  const std::string prepared = root_ + "DOWNLOAD_prepared";
  ASSERT_TRUE(CreateDirectoryA(prepared.c_str(), nullptr));
  ASSERT_TRUE(WriteFileData(prepared + "\\setup.exe.part", "part", 0, false));
  // READ_CONTROL lets the handle's security be read. FILE_FLAG_OPEN_REPARSE_POINT opens the entry
  // itself rather than what a reparse point would lead to.
  UniqueFileHandle part(CreateFileA((prepared + "\\setup.exe.part").c_str(),
                                    READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  ASSERT_TRUE(part);
  struct Case {
    const char* what;
    TTokenRights rights;
    bool trusted;
  };
  // The same user-owned folder and part file must be accepted only in the unelevated case. The
  // SYSTEM rights are given as a plain three-flag TTokenRights.
  const Case cases[] = {
      {"unelevated: the user is who we are", TokenRightsScope::Unelevated(), true},
      {"elevated: the user is every unelevated program too", TokenRightsScope::Elevated(), false},
      {"SYSTEM", {false, true, true}, false},
  };
  for (const Case& c : cases) {
    // The scope lives for one loop iteration, so each case runs under its own rights only.
    TokenRightsScope scope(c.rights);
    EXPECT_EQ(IsOwnFolder(prepared), c.trusted) << c.what;
    EXPECT_EQ(IsSafeParentFolder(prepared), c.trusted) << c.what;
    EXPECT_EQ(IsSafeToContinueFile(part.get(), prepared + "\\setup.exe.part"), c.trusted) << c.what;
  }
}

// Elevated, a folder is still made and held new, with the Administrators as owner (which an
// elevated token may give).
TEST_F(ElevatedTrustTest, ElevatedFoldersAreMadeAndHeld) {
  TokenRightsScope scope(TokenRightsScope::Elevated());
  HeldFolder held;
  const std::string folder = root_ + "SETUP_1";
  // A second Create at the same path reports Exists rather than Created, and a rename fails while
  // the folder is held.
  ASSERT_EQ(held.Create(folder), FolderCreation::Created);
  EXPECT_TRUE(held.IsAt(folder));
  EXPECT_FALSE(MoveFileA(folder.c_str(), (root_ + "moved").c_str())) << "renamed while held";
  EXPECT_EQ(held.Create(folder), FolderCreation::Exists);
  EXPECT_TRUE(RemoveTree(folder, true));
}

}  // namespace
