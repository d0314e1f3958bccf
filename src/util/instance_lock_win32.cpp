// Single-instance locks in a private namespace, bound at run time (Vista and later).
#include "util/instance_lock_win32.h"

#include <windows.h>
#include <aclapi.h>

#include "util/folder_security_win32.h"
#include "util/token_rights_win32.h"
#include "util/unique_any_win32.h"

namespace {

using CreateBoundaryFn = HANDLE(WINAPI*)(LPCWSTR, ULONG);
using AddSidFn = BOOL(WINAPI*)(HANDLE*, PSID);
using CreateNamespaceFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using OpenNamespaceFn = HANDLE(WINAPI*)(LPVOID, LPCWSTR);

// The boundary's name and the namespace's alias: objects inside are named "Ondrix\\...".
constexpr const wchar_t* NamespaceName = L"Ondrix";

template <typename Fn>
Fn Kernel32Function(const char* name) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                : nullptr;
}

// The lock objects need no label: the boundary and the access list keep lower rights out.
TFolderRights LockRights() {
  TFolderRights rights = CurrentFolderRights();
  rights.HighLabel = false;
  return rights;
}

// True when our private namespace is open (made now, or opened as made by an instance of
// ours); it stays open for the life of the process, so its objects can be found.
bool OpenOurNamespace() {
  const auto createBoundary = Kernel32Function<CreateBoundaryFn>("CreateBoundaryDescriptorW");
  const auto addSid = Kernel32Function<AddSidFn>("AddSIDToBoundaryDescriptor");
  const auto create = Kernel32Function<CreateNamespaceFn>("CreatePrivateNamespaceW");
  const auto open = Kernel32Function<OpenNamespaceFn>("OpenPrivateNamespaceW");
  if (!createBoundary || !addSid || !create || !open) return false;
  HANDLE boundary = createBoundary(NamespaceName, 0);
  TSidBytes sid = PartySid(OwnRightsExceedUser() ? TRightsParty::Administrators
                                                 : TRightsParty::User);
  if (!boundary || sid.empty() || !addSid(&boundary, PSID(sid.data()))) return false;
  TFolderSecurity security;
  if (!security.Build(LockRights())) return false;
  if (create(security.Attributes(), boundary, NamespaceName)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && open(boundary, NamespaceName);
}

// Object names inside our namespace, or in the session's where there is none.
std::string LockObjectName(const std::string& key) {
  static const bool privateNamespace = OpenOurNamespace();
  return (privateNamespace ? "Ondrix\\" : "Local\\Ondrix.") + InstanceLockName(key);
}

bool OwnedByUs(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool ours = IsTrustedSid(owner, LockRights());
  LocalFree(descriptor);
  return ours;
}

}  // namespace

TLockState TakeInstanceLock(const std::string& key) {
  TFolderSecurity security;
  if (!security.Build(LockRights())) return TLockState::Unknown;
  HANDLE lock = CreateMutexA(security.Attributes(), FALSE, LockObjectName(key).c_str());
  if (!lock) return TLockState::Unknown;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return TLockState::Ours;  // kept to the end
  UniqueHandle found(lock);
  return OwnedByUs(found.get()) ? TLockState::OtherInstance : TLockState::Unknown;
}

TLockState PeekInstanceLock(const std::string& key) {
  UniqueHandle found(OpenMutexA(READ_CONTROL | SYNCHRONIZE, FALSE, LockObjectName(key).c_str()));
  return found && OwnedByUs(found.get()) ? TLockState::OtherInstance : TLockState::Unknown;
}
