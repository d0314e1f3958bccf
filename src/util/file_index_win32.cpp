// The file index of an open handle, asked alone.
#include <windows.h>
#include <winternl.h>

#include "util/safe_folder_win32.h"

namespace {
constexpr auto InternalClass = FILE_INFORMATION_CLASS(6);  // FileInternalInformation

using QueryInfoFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                     FILE_INFORMATION_CLASS);

QueryInfoFn QueryInformation() {
  static const QueryInfoFn query = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? reinterpret_cast<QueryInfoFn>(reinterpret_cast<void*>(
                       GetProcAddress(ntdll, "NtQueryInformationFile")))
                 : nullptr;
  }();
  return query;
}
}  // namespace

bool FileIndexOf(HANDLE handle, uint64_t& index) {
  LARGE_INTEGER number{};
  IO_STATUS_BLOCK io{};
  if (!QueryInformation() ||
      QueryInformation()(handle, &io, &number, sizeof number, InternalClass) < 0)
    return false;
  index = uint64_t(number.QuadPart);
  return true;
}
