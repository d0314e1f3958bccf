// The file index of an open handle, asked alone.
#include <windows.h>
#include <winternl.h>

#include "util/native_files_win32.h"
#include "util/safe_folder_win32.h"

namespace {
constexpr auto InternalClass = FILE_INFORMATION_CLASS(6);  // FileInternalInformation
}  // namespace

bool FileIndexOf(HANDLE handle, uint64_t& index) {
  LARGE_INTEGER number{};
  IO_STATUS_BLOCK io{};
  const auto query = NativeFileCalls().QueryInformation;
  if (!query || query(handle, &io, &number, sizeof number, InternalClass) < 0) return false;
  index = uint64_t(number.QuadPart);
  return true;
}
