// The cycle's own download folder beside the agent, made and removed through the one mechanism
// for folders in places another user may write.
#include "agent/download_folder_win32.h"

#include "agent/agent_settings_win32.h"
#include "util/debug_log_win32.h"
#include "util/text.h"

namespace {

// Fixed names: nothing of the information file's choice becomes a local name.
constexpr const char* UpdateName = "update.exe";
constexpr const char* InformName = "inform.txt";
constexpr const char* DeltaName = "update.delta";

// A leftover of a cycle that ended without removing its folder goes; a link or somebody else's
// folder is left alone (a fresh name is taken instead).
bool RemoveOwnLeftover(const std::string& folder) {
  return !IsLinkAt(folder) && IsOwnFolder(folder) && RemoveTree(folder, true);
}

}  // namespace

std::string DownloadFolderPath() { return AgentFolder() + "X_Download\\"; }

TDownloadFolder::~TDownloadFolder() { Remove(); }

bool TDownloadFolder::Create(std::string& error) {
  Remove();
  const std::string wanted = WithBackslash(DownloadFolderPath(), false);
  const std::string folder = ClaimFolder(
      wanted, [this](const std::string& name) { return held_.Create(name); }, RemoveOwnLeftover,
      [&] { return FreshFolderName(wanted, RandomWord()); });
  if (folder.empty() || !held_.IsHeld()) {
    held_.Release();
    error = "Unable to make the download folder: " + wanted;
    return false;
  }
  if (folder != wanted) LogLine("  " + wanted + " is taken; using " + folder);
  return true;
}

std::string TDownloadFolder::FileFor(TDownloadKind kind) const {
  if (!held_.IsHeld()) return "";
  const char* name = kind == dkUpdate ? UpdateName : kind == dkDelta ? DeltaName : InformName;
  return WithBackslash(held_.Path(), true) + name;
}

void TDownloadFolder::Remove() {
  if (held_.IsHeld()) held_.Remove(true);
}
