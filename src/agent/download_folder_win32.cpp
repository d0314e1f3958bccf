// The cycle's own download folder beside the agent.
#include "agent/download_folder_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "util/files_win32.h"
#include "util/text.h"

namespace {

// Fixed names: nothing of the information file's choice becomes a local name.
constexpr const char* UpdateName = "update.exe";
constexpr const char* InformName = "inform.txt";

bool MakeOwnFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr); }

bool RemoveOwnFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // A link in our place is removed as a link, never entered.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryA(path.c_str()) != 0;
  DeleteTree(path, true);
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string DownloadFolderPath() { return AgentFolder() + "X_Download\\"; }

TDownloadFolder::~TDownloadFolder() { Remove(); }

bool TDownloadFolder::Create(std::string& error) {
  Remove();
  const std::string path = DownloadFolderPath();
  const std::string folder = WithBackslash(path, false);
  if (!RemoveOwnFolder(folder) || !MakeOwnFolder(folder)) {
    error = "Unable to make the download folder: " + folder;
    return false;
  }
  path_ = path;
  return true;
}

std::string TDownloadFolder::FileFor(TDownloadKind kind) const {
  if (path_.empty()) return "";
  return path_ + (kind == dkUpdate ? UpdateName : InformName);
}

void TDownloadFolder::Remove() {
  if (path_.empty()) return;
  RemoveOwnFolder(WithBackslash(path_, false));
  path_.clear();
}
