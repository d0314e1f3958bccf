/*
 * Binds the ntdll file calls once, on first use, into a function-local static, and builds two
 * small helpers on top of them. MarkDeleted sets a handle's delete disposition and GrantedAccessOf
 * reads the access a handle was opened with. Each helper checks its slot first, so a missing
 * export gives a failure instead of a call through null.
 */
#include "util/native_files_win32.h"

#include "util/system_win32.h"

namespace {

constexpr auto DispositionClass = FILE_INFORMATION_CLASS(13);  // FileDispositionInformation
constexpr NTSTATUS NotImplemented = NTSTATUS(0xC0000002L);     // STATUS_NOT_IMPLEMENTED

template <typename Fn>
void BindTo(Fn& slot, HMODULE module, const char* name) {
  slot = LibraryProc<Fn>(module, name);
}

}  // namespace

const TNativeFileCalls& NativeFileCalls() {
  static const TNativeFileCalls calls = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    TNativeFileCalls c;
    BindTo(c.Create, ntdll, "NtCreateFile");
    BindTo(c.Open, ntdll, "NtOpenFile");
    BindTo(c.QueryDirectory, ntdll, "NtQueryDirectoryFile");
    BindTo(c.QueryInformation, ntdll, "NtQueryInformationFile");
    BindTo(c.SetInformation, ntdll, "NtSetInformationFile");
    BindTo(c.QueryObject, ntdll, "NtQueryObject");
    return c;
  }();
  return calls;
}

NTSTATUS MarkDeleted(HANDLE handle) {
  BOOLEAN remove = TRUE;
  IO_STATUS_BLOCK io{};
  const auto set = NativeFileCalls().SetInformation;
  return set ? set(handle, &io, &remove, sizeof remove, DispositionClass) : NotImplemented;
}

bool GrantedAccessOf(HANDLE handle, ACCESS_MASK& access) {
  PUBLIC_OBJECT_BASIC_INFORMATION info{};
  const auto query = NativeFileCalls().QueryObject;
  // A negative NTSTATUS is a failure, and access is then left as the caller passed it.
  if (!query || query(handle, ObjectBasicInformation, &info, sizeof info, nullptr) < 0)
    return false;
  access = info.GrantedAccess;
  return true;
}
