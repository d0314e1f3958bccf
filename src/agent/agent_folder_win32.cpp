// Where the agent's files lie, and the agent's clock.
#include "agent/agent_settings_win32.h"
#include "agent/agent_time.h"
#include "package/package_reader.h"
#include "package/program_package_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// A function-local static holding the override; it is empty until SetAgentFolder stores a folder.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string AgentFolder() {
  const std::string& folder = FolderOverride();
  // Empty means no override, so the folder falls back to ExeDir(true).
  return folder.empty() ? ExeDir(true) : folder;
}

void SetAgentFolder(const std::string& path) {
  // An empty path clears the override. Any other path is stored through WithBackslash, so the file
  // paths below are made by plain concatenation.
  FolderOverride() = path.empty() ? std::string() : WithBackslash(path, true);
}

std::string OriginalFilePath() { return AgentFolder() + ProgramPackage().OriginalFileName(); }

std::string InfoFilePath() { return AgentFolder() + ProgramPackage().InfoFileName(); }

// The day-based date turned into seconds, the unit of the settings file's moments.
int64_t NowSeconds() { return SecondsFromDays(NowDate()); }
