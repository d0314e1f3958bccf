// The single-instance locks: a lock made by an instance of ours is found, and one somebody else
// made first (its owner one we do not trust) proves nothing.
#include "util/instance_lock_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "token_rights_scope.h"
#include "util/unique_any_win32.h"

namespace {

std::string UniqueKey(const char* what) {
  return std::string("C:\\ondrix test\\") + what + "\\" + std::to_string(GetCurrentProcessId()) +
         "_" + std::to_string(GetTickCount()) + ".exe";
}

TEST(InstanceLock, AnInstanceOfOursIsFoundByItsLock) {
  for (const TTokenRights& rights : {TokenRightsScope::Unelevated(), TokenRightsScope::Elevated()}) {
    TokenRightsScope scope(rights);
    const std::string key = UniqueKey(rights.Elevated ? "elevated" : "unelevated");
    EXPECT_EQ(PeekInstanceLock(key), TLockState::Unknown) << "nothing there yet";
    EXPECT_EQ(TakeInstanceLock(key), TLockState::Ours);
    // The first instance keeps its lock: a second start (here, the same process) sees it, in
    // other letter case too, as window classes and paths compare.
    std::string upper = key;
    for (char& c : upper) c = char(toupper(uint8_t(c)));
    EXPECT_EQ(TakeInstanceLock(upper), TLockState::OtherInstance);
    EXPECT_EQ(PeekInstanceLock(key), TLockState::OtherInstance);
  }
}

// Where there is no private namespace (Wine among them) the lock lives in the session's
// namespace, where any program can make it first: then only its owner tells. An unelevated
// program cannot make the Administrators an object's owner; here it gives its user.
TEST(InstanceLock, ALockMadeFirstByAnotherOwnerIsNotOurs) {
  TokenRightsScope scope(TokenRightsScope::Elevated());
  const std::string key = UniqueKey("squatted");
  const std::string name = "Local\\Ondrix." + InstanceLockName(key);
  if (GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreatePrivateNamespaceW"))
    GTEST_SKIP() << "the lock lives in a private namespace here: nobody else can make it";
  UniqueHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
  uint8_t buffer[512];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size));
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid,
                                         FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, FALSE, nullptr, FALSE));
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  UniqueHandle squatter(CreateMutexA(&sa, FALSE, name.c_str()));
  ASSERT_TRUE(squatter);
  EXPECT_EQ(PeekInstanceLock(key), TLockState::Unknown);
  EXPECT_EQ(TakeInstanceLock(key), TLockState::Unknown);
}

}  // namespace
