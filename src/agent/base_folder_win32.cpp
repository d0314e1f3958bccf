// The base kept beside the agent, made and read through the one mechanism for folders in places
// another user may write.
#include "agent/base_folder_win32.h"

#include "agent/agent_settings_win32.h"
#include "package/base_copy_win32.h"
#include "util/safe_folder.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// The base is written whole into a folder of the agent's own, made new under a name nobody can
// work out, before it takes the fixed name: a copy that fails leaves the base before it.
std::string WriteFresh(HANDLE setup, const std::string& wanted, std::string& error) {
  HeldFolder held;
  const std::string folder = CreateFreshFolder(
      [&] { return FreshFolderName(wanted, RandomWord()); },
      [&](const std::string& name) { return held.Create(name); });
  if (folder.empty() || !held.IsHeld()) {
    error = "Unable to make a folder for the base beside ";
    error += wanted;
    return "";
  }
  const std::string path = folder + "\\" + BaseFileName;
  bool copied = false;
  {
    UniqueFileHandle target = CreateNewFile(path, GENERIC_WRITE, 0);
    copied = target && CopyWholeFile(setup, target.get());
  }
  if (!copied) {
    error = FailureText("Unable to keep the base: ", path);
    held.Remove(true);
    return "";
  }
  held.Release();
  return folder;
}

// What stands at the fixed name goes aside first, the folder itself renamed (a rename never
// follows a link), then is removed without entering links. That is the base before, whoever
// made the folder: the agent at its last update, or the installer that put the first setup's
// copy there. Only a folder is moved; a file or a link at the name stays, and no base is kept.
bool MoveAside(const std::string& wanted, std::string& aside) {
  const DWORD attributes = GetFileAttributesA(wanted.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  aside = FreshFolderName(wanted + "_old", RandomWord());
  return MoveFileExA(wanted.c_str(), aside.c_str(), 0) != 0;
}

}  // namespace

std::string BaseFolderPath() { return AgentFolder() + BaseFolderName + "\\"; }

bool KeepBase(HANDLE setup, std::string& error) {
  const std::string wanted = WithBackslash(BaseFolderPath(), false);
  const std::string fresh = WriteFresh(setup, wanted, error);
  if (fresh.empty()) return false;
  std::string aside;
  if (!MoveAside(wanted, aside) || !MoveFileExA(fresh.c_str(), wanted.c_str(), 0)) {
    error = FailureText("Unable to put the base in place: ", wanted);
    if (!aside.empty()) MoveFileExA(aside.c_str(), wanted.c_str(), 0);
    RemoveTree(fresh, true);
    return false;
  }
  if (!aside.empty() && !RemoveTree(aside, true))
    ConsolePidLine(" The base before stays as " + aside);
  return true;
}

bool TBase::Open() {
  const std::string folder = WithBackslash(BaseFolderPath(), false);
  // Read, unlike written, without asking who owns the folder: the base decides nothing. What
  // is rebuilt from it must have the information file's SHA-256 of the full update, so a base
  // somebody else put there can only make the rebuild fail, and the full update comes.
  if (!folder_.Hold(folder)) return false;
  const std::string path = WithBackslash(folder, true) + BaseFileName;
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
