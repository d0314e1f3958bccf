#include "package/base_copy_win32.h"

#include <vector>

#include "package/handle_source_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/native_files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"

namespace {
constexpr size_t Piece = size_t(1) << 20;
}  // namespace

bool CopyWholeFile(HANDLE source, HANDLE target) {
  HandleSource from(source);
  std::vector<char> buffer(Piece);
  for (uint64_t done = 0; done < from.Size();) {
    const size_t got = from.ReadAt(done, buffer.data(), Piece);
    if (got == 0 || !WriteAll(target, buffer.data(), got)) return false;
    done += got;
  }
  return from.Size() > 0;
}

bool WriteBaseCopy(HANDLE setup, const std::string& folder) {
  const std::string sub = folder + "\\" + BaseFolderName;
  const std::string path = sub + "\\" + BaseFileName;
  // The folder is the run's own workspace: a subfolder found there came from the package, and
  // only a link in its place is refused.
  bool ok = (CreateDirectoryA(sub.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) &&
            !IsLinkAt(sub);
  if (ok) {
    UniqueFileHandle out = CreateNewFile(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ);
    ok = out && CopyWholeFile(setup, out.get());
    // A base cut short would only be installed to match no delta: it goes.
    if (out && !ok) MarkDeleted(out.get());
  }
  if (!ok) ConsolePidLine(FailureText(" No base written as ", path));
  return ok;
}
