// The base kept beside the agent, made and read through the one mechanism for folders in places
// another user may write.
#include "agent/base_folder_win32.h"

#include "agent/agent_settings_win32.h"
#include "package/handle_source_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

constexpr const char* BaseName = "base.exe";
constexpr size_t Piece = 65536;

// Only our own base of an earlier update is replaced; a link or somebody else's folder at the
// name stays, and no base is kept (there is no second name to look for it under).
bool RemoveOwnBase(const std::string& folder) {
  return !IsLinkAt(folder) && IsOwnFolder(folder) && RemoveTree(folder, true);
}

bool CopyInto(HANDLE setup, HANDLE target) {
  HandleSource source(setup);
  std::string buffer(Piece, '\0');
  for (uint64_t done = 0; done < source.Size();) {
    const size_t got = source.ReadAt(done, buffer.data(), Piece);
    if (got == 0 || !WriteAll(target, buffer.data(), got)) return false;
    done += got;
  }
  return source.Size() > 0;
}

}  // namespace

std::string BaseFolderPath() { return AgentFolder() + "X_Base\\"; }

bool KeepBase(HANDLE setup, std::string& error) {
  const std::string wanted = WithBackslash(BaseFolderPath(), false);
  HeldFolder held;
  const std::string folder = ClaimFolder(
      wanted, [&](const std::string& name) { return held.Create(name); }, RemoveOwnBase,
      [] { return std::string(); }, 0);
  if (folder.empty() || !held.IsHeld()) {
    error = "Unable to make the base folder: ";
    error += wanted;
    return false;
  }
  const std::string path = WithBackslash(folder, true) + BaseName;
  bool copied = false;
  {
    UniqueFileHandle target = CreateNewFile(path, GENERIC_WRITE, 0);
    copied = target && CopyInto(setup, target.get());
  }
  if (!copied) {
    const std::string reason = LastErrorText();  // before anything else may change it
    error = "Unable to keep the base: ";
    error += path;
    error += " (";
    error += reason;
    error += ')';
    held.Remove(true);
    return false;
  }
  held.Release();
  return true;
}

bool TBase::Open() {
  const std::string folder = WithBackslash(BaseFolderPath(), false);
  // Read, unlike written, without asking who owns the folder: the base decides nothing. What
  // is rebuilt from it must have the information file's SHA-256 of the full update, so a base
  // somebody else put there can only make the rebuild fail, and the full update comes.
  if (!folder_.Hold(folder)) return false;
  const std::string path = WithBackslash(folder, true) + BaseName;
  file_.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (file_ && GetFileInformationByHandle(file_.get(), &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
      info.nNumberOfLinks == 1)
    return true;
  file_.reset();
  return false;
}
